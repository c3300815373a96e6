// Routing of the pages' calls: plugin commands past the access checker, the
// application's commands for its own pages, not-found for the rest.
#include <gtest/gtest.h>

#include "call_router.h"
#include "call_support.h"
#include "fake_runtime.h"
#include "plugins/builtin.h"

namespace webshell {
namespace {

using testing::TestCall;

class Router : public ::testing::Test {
 protected:
  Router() : access_(app::access_rules(), ScopeFolders{}), app_plugin_(app_plugin(app::app_config())) {}

  // Routes a call; the application knows only "greet" and "secret_get".
  TestCall& route(TestCall& call) {
    // Built anew for each call; what lasts across calls, such as the counter, lives in the
    // fixture.
    CallRouter router(access_, {app_plugin_.get()}, [this](Runtime&, Invoke& c) {
      // Returning false says that the command is unknown, which the router turns into "not found".
      if (c.command != "greet" && c.command != "secret_get") return false;
      ++app_calls_;
      c.reply.resolve(Json("hi"));
      return true;
    });
    router.route(runtime_, call.invoke);
    return call;
  }

  testing::FakeRuntime runtime_;
  AccessChecker access_;
  std::unique_ptr<Plugin> app_plugin_;
  int app_calls_ = 0;
};

TEST_F(Router, PluginCommandsPassTheCheckerThenReachTheirPlugin) {
  TestCall name("plugin:app|name", Json::object());
  EXPECT_EQ(route(name).sink->json, Json("Quarn5"));
  TestCall version("plugin:app|version", Json::object(), "tab-5");
  EXPECT_EQ(route(version).sink->json, Json("5.0.6985"));

  TestCall refused("plugin:app|name", Json::object(), "help-manual");
  EXPECT_EQ(route(refused).sink->rejection,
            "plugin:app|name not allowed for window \"help-manual\" and origin quarn://localhost");
  TestCall foreign("plugin:app|name", Json::object(), "main", "https://example.org");
  // The empty default makes a missing rejection fail the comparison instead of reading an empty
  // optional.
  EXPECT_NE(route(foreign).sink->rejection.value_or("").find("not allowed"), std::string::npos);
}

TEST_F(Router, UnknownPluginCommandsAreNotFound) {
  // Granted by a capability, but no plugin of that name is present here.
  TestCall no_plugin("plugin:os|platform", Json::object());
  EXPECT_EQ(route(no_plugin).sink->rejection, "command plugin:os|platform not found");
  // Granted, the plugin is present, but it has no such command.
  TestCall no_command("plugin:app|register_listener", Json::object());
  EXPECT_EQ(route(no_command).sink->rejection, "command plugin:app|register_listener not found");
  // No separator, or an empty plugin name: such commands are answered as not found, not as
  // refused.
  for (const char* malformed : {"plugin:", "plugin:app", "plugin:|name"}) {
    TestCall call(malformed, Json::object());
    EXPECT_EQ(route(call).sink->rejection, "command " + std::string(malformed) + " not found");
  }
}

TEST_F(Router, TheApplicationsCommandsServeItsOwnPagesInEveryWindow) {
  for (const char* window : {"main", "preview", "help-manual", "anything"}) {
    TestCall call("greet", Json::object(), window);
    EXPECT_EQ(route(call).sink->json, Json("hi")) << window;
  }
  // The same window was served above, so the origin alone causes the refusal.
  TestCall foreign("greet", Json::object(), "help-manual", "https://quarn.app");
  EXPECT_EQ(route(foreign).sink->rejection, "command greet is not allowed from origin https://quarn.app");
  TestCall unknown("Greet", Json::object());
  EXPECT_EQ(route(unknown).sink->rejection, "command Greet not found");
  // One per window in the loop. The foreign call stopped before the handler, and "Greet" left it
  // before the count.
  EXPECT_EQ(app_calls_, 4);
}

TEST_F(Router, TheSecretStoreCommandsServeOnlyTheMainAndTabWindows) {
  for (const char* window : {"main", "tab-3"}) {
    TestCall call("secret_get", Json::object(), window);
    EXPECT_EQ(route(call).sink->json, Json("hi")) << window;
  }
  // "preview" and "win-2" hold plugin grants, yet these do not extend to the secret store.
  for (const char* window : {"preview", "help-manual", "win-2", "maintenance"}) {
    TestCall call("secret_get", Json::object(), window);
    EXPECT_EQ(route(call).sink->rejection, "command secret_get not allowed for window \"" + std::string(window) + "\"")
        << window;
  }
  // The handler would count any secret_get, so 2 shows that the four refused calls did not reach
  // it.
  EXPECT_EQ(app_calls_, 2);
}

}  // namespace
}  // namespace webshell
