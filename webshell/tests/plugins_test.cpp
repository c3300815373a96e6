// The window shell's own plugins against a display-less runtime: events,
// windows, window creation and paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_support.h"
#include "fake_runtime.h"
#include "plugins/builtin.h"

namespace webshell {
namespace {

using testing::TestCall;

// The fixture gives the commands of one test a shared runtime, so windows added, events emitted
// and actions recorded by one call are visible to the next. GoogleTest builds a new fixture for
// each test, so nothing carries over between them.
class Plugins : public ::testing::Test {
 protected:
  // Runs a command as if the page in `window` had called it. The checks are EXPECT because ASSERT
  // cannot be used in a function that returns a value. A call without an answer does not fail by
  // itself; it yields the text "<no answer>", which then fails a comparison in the caller.
  Json ok(Plugin& plugin, const std::string& command, Json body, const std::string& window = "main") {
    TestCall call("plugin:" + std::string(plugin.name()) + "|" + command, std::move(body), window);
    EXPECT_TRUE(testing::call_plugin(plugin, runtime, access, command, call)) << command;
    EXPECT_FALSE(call.sink->rejection) << command << ": " << call.sink->rejection.value_or("");
    return call.sink->json.value_or(Json("<no answer>"));
  }
  // The command must still be recognised here: a refusal is a known command that rejects its
  // input. If nothing was rejected, the placeholder text makes the caller's comparison or search
  // fail.
  std::string refused(Plugin& plugin, const std::string& command, Json body, const std::string& window = "main") {
    TestCall call("plugin:" + std::string(plugin.name()) + "|" + command, std::move(body), window);
    EXPECT_TRUE(testing::call_plugin(plugin, runtime, access, command, call)) << command;
    return call.sink->rejection.value_or("<not refused>");
  }

  testing::FakeRuntime runtime;
  AccessChecker access{app::access_rules(), ScopeFolders{}};
};

// One call of the publish callback, kept for inspection. An empty target means the event was
// addressed to no window in particular.
struct Published {
  std::optional<std::string> target;
  std::string event;
  Json payload;
  std::string source;
};

TEST_F(Plugins, EventListenersAreReachedByAllWindowAndTargetedEvents) {
  EventHub hub;
  std::vector<Published> published;
  // The callback only records, so emitting is checked apart from the hub's lookup of listeners. It
  // holds `published` by reference, which is why that vector is declared before the plugin and
  // outlives it.
  auto events = event_plugin(hub, [&](std::optional<std::string> target, std::string event, Json payload,
                                      std::string source) {
    published.push_back({std::move(target), std::move(event), std::move(payload), std::move(source)});
  });
  // The answer is the listener's id, needed to unlisten further down.
  const Json main_menu = ok(*events, "listen", {{"event", "quarn-menu-click"}});
  ok(*events, "listen", {{"event", "quarn-menu-click"}}, "tab-1");
  // The listening page and the target differ here: main asks for events addressed to tab-1.
  ok(*events, "listen", {{"event", "child-ready"}, {"target", "tab-1"}});
  ok(*events, "listen", {{"event", "parent-payload"}}, "tab-1");
  ok(*events, "listen", {{"event", "quarn://close-requested"}, {"target", "tab-1"}}, "tab-1");

  EXPECT_EQ(hub.pages_for("quarn-menu-click", std::nullopt), (std::vector<std::string>{"main", "tab-1"}));
  // A listener that named no target counts as listening for its own page, so main drops out once
  // the event is addressed to tab-1.
  EXPECT_EQ(hub.pages_for("quarn-menu-click", "tab-1"), std::vector<std::string>{"tab-1"});
  // The lookup matches the listener's target but returns the page that listens, hence main and not
  // tab-1.
  EXPECT_EQ(hub.pages_for("child-ready", "tab-1"), std::vector<std::string>{"main"});
  EXPECT_TRUE(hub.pages_for("child-ready", "tab-2").empty());
  // An event without a target also reaches listeners that did name one.
  EXPECT_EQ(hub.pages_for("child-ready", std::nullopt), std::vector<std::string>{"main"});
  EXPECT_EQ(hub.pages_for("parent-payload", "tab-1"), std::vector<std::string>{"tab-1"});
  EXPECT_TRUE(hub.pages_for("parent-payload", "main").empty());
  EXPECT_EQ(hub.pages_for("quarn://close-requested", "tab-1"), std::vector<std::string>{"tab-1"});

  // Only the page that listens can stop listening; a page's listeners go with it.
  ok(*events, "unlisten", {{"event", "quarn-menu-click"}, {"id", main_menu}}, "tab-1");
  // Using main's id from tab-1 is not refused, it just has no effect.
  EXPECT_EQ(hub.pages_for("quarn-menu-click", std::nullopt), (std::vector<std::string>{"main", "tab-1"}));
  ok(*events, "unlisten", {{"event", "quarn-menu-click"}, {"id", main_menu}});
  EXPECT_EQ(hub.pages_for("quarn-menu-click", std::nullopt), std::vector<std::string>{"tab-1"});
  hub.clear_page("tab-1");
  EXPECT_TRUE(hub.pages_for("quarn://close-requested", "tab-1").empty());

  ok(*events, "emit", {{"event", "close-cancelled"}}, "tab-1");
  // Backslashes, quotes and the line separator U+2028 are characters that careless escaping would
  // damage; the path has to arrive unchanged.
  const std::string path = "C:\\plans\\\"a\"\u2028b.qzf";
  ok(*events, "emit_to", {{"target", "tab-2"}, {"event", "parent-payload"}, {"payload", {{"path", path}}}});
  ASSERT_EQ(published.size(), 2u);
  EXPECT_FALSE(published[0].target);
  EXPECT_EQ(published[0].event, "close-cancelled");
  // An emit without a payload is published with null, and the source is the calling window.
  EXPECT_TRUE(published[0].payload.is_null());
  EXPECT_EQ(published[0].source, "tab-1");
  EXPECT_EQ(published[1].target, "tab-2");
  EXPECT_EQ(published[1].payload["path"], path);

  for (const char* bad : {"", "a b", "bad\"name", "x\u2028"})
    EXPECT_NE(refused(*events, "listen", {{"event", bad}}).find("invalid event name"), std::string::npos) << bad;
  EXPECT_NE(refused(*events, "emit_to", {{"event", "x"}}).find("missing required key target"), std::string::npos);
  // The refused emit_to published nothing, so the count is still two.
  EXPECT_EQ(published.size(), 2u);
}

TEST_F(Plugins, WindowCommandsActOnTheNamedOrTheCallingWindow) {
  auto windows = window_plugin();
  // Titles assigned directly are not recorded as window actions; the list checked below starts
  // with the set_title call.
  runtime.add_window("main").title = "Quarn 5";
  runtime.add_window("tab-1").title = "plan.qzf";
  EXPECT_EQ(ok(*windows, "title", Json::object()), "Quarn 5");
  EXPECT_EQ(ok(*windows, "title", Json::object(), "tab-1"), "plan.qzf");
  EXPECT_EQ(ok(*windows, "title", {{"label", "tab-1"}}), "plan.qzf");
  ok(*windows, "set_title", {{"value", "b.qzf — Quarn 5"}}, "tab-1");
  EXPECT_EQ(runtime.window("tab-1")->title, "b.qzf — Quarn 5");
  EXPECT_EQ(ok(*windows, "inner_size", Json::object()), Json({{"width", 800}, {"height", 600}}));
  EXPECT_EQ(ok(*windows, "get_all_windows", Json::object()), Json({"main", "tab-1"}));
  EXPECT_EQ(ok(*windows, "theme", Json::object()), "light");
  // Closing is recorded as a request, whereas destroy appears among the window actions.
  ok(*windows, "close", {{"label", "tab-1"}});
  ok(*windows, "destroy", Json::object(), "tab-1");
  ok(*windows, "show", Json::object());
  ok(*windows, "set_focus", Json::object());
  ok(*windows, "unminimize", Json::object());
  EXPECT_EQ(runtime.close_requests, std::vector<std::string>{"tab-1"});
  EXPECT_EQ(runtime.window_actions, (std::vector<std::string>{"title tab-1 b.qzf — Quarn 5", "destroy tab-1",
                                                              "show main", "focus main", "unminimize main"}));
  EXPECT_EQ(refused(*windows, "title", {{"label", "tab-9"}}), "window tab-9 not found");
  EXPECT_NE(refused(*windows, "set_title", Json::object()).find("missing required key value"), std::string::npos);
  EXPECT_NE(refused(*windows, "close", {{"label", 4}}).find("expected a string"), std::string::npos);
  // An unknown command is reported by the return value and not by a rejection, so neither helper
  // fits here.
  TestCall unknown("plugin:window|outer_size", Json::object());
  EXPECT_FALSE(testing::call_plugin(*windows, runtime, access, "outer_size", unknown));
}

TEST_F(Plugins, ANewWindowIsBuiltLaterAndReportedToItsLabel) {
  auto webview = webview_plugin();
  runtime.add_window("main");
  // The call answers null before the window exists. The outcome comes later as an event addressed
  // to the new label.
  EXPECT_TRUE(ok(*webview, "create_webview_window",
                 {{"label", "preview"}, {"url", "quarn://localhost/print-window.html"}, {"title", "Print"},
                  {"width", 400}, {"height", 400}})
                  .is_null());
  EXPECT_TRUE(runtime.created.empty()) << "built in a later turn of the loop";
  ok(*webview, "create_webview_window", {{"label", "tab-5"}, {"url", "index.html#loadfromparent"}});
  // The label is taken twice, but the first window is still waiting to be built, so this call is
  // accepted too. The clash shows up when the queue runs: three calls give two windows and three
  // events.
  ok(*webview, "create_webview_window", {{"label", "preview"}, {"url", "/index.html"}});
  runtime.run_pending();
  ASSERT_EQ(runtime.created.size(), 2u);
  // The application's own origin is stripped, leaving the page's relative path.
  EXPECT_EQ(runtime.created[0].url, "print-window.html");
  EXPECT_EQ(runtime.created[0].width, 400);
  EXPECT_EQ(runtime.created[1].url, "index.html#loadfromparent");
  EXPECT_EQ(runtime.created[1].title, "");
  ASSERT_EQ(runtime.emitted.size(), 3u);
  EXPECT_EQ(runtime.emitted[0].event, "window-created");
  EXPECT_EQ(runtime.emitted[0].target, "preview");
  EXPECT_EQ(runtime.emitted[2].event, "window-error");
  EXPECT_EQ(runtime.emitted[2].payload, "a window with the label preview already exists");

  // A failure while building also leaves the call itself accepted; its text becomes the event's
  // payload.
  runtime.create_error = "no display";
  ok(*webview, "create_webview_window", {{"label", "win-1"}, {"url", "index.html"}});
  runtime.run_pending();
  EXPECT_EQ(runtime.emitted.back().payload, "no display");

  // These are refused at once, before anything is queued. "//evil/x" starts with a slash like the
  // accepted "/index.html", but in a URL two slashes introduce a host.
  for (const char* url : {"https://example.org/", "http://localhost:1420/index.html", "//evil/x", "file:///etc"})
    EXPECT_NE(refused(*webview, "create_webview_window", {{"label", "win-2"}, {"url", url}})
                  .find("is not a page of the application"),
              std::string::npos)
        << url;
  EXPECT_NE(refused(*webview, "create_webview_window", {{"label", "a b"}, {"url", "index.html"}}).find("invalid label"),
            std::string::npos);
  EXPECT_EQ(ok(*webview, "get_all_webviews", Json::object())[0], Json({{"label", "main"}, {"windowLabel", "main"}}));
}

TEST_F(Plugins, PathsResolveTheBaseDirectoriesAndTheHelpers) {
  // Each folder has a different value, so a number mapped to the wrong one would show.
  Folders folders;
  folders.home = "/home/ada";
  folders.temp = "/tmp";
  folders.config = "/home/ada/.config";
  folders.data = "/home/ada/.local/share";
  folders.documents = "/home/ada/Documents";
  folders.app_config = "/home/ada/.config/app.quarn.q";
  folders.app_data = "/home/ada/.local/share/app.quarn.q";
  auto paths = path_plugin(folders);
  EXPECT_EQ(ok(*paths, "resolve_directory", {{"directory", 13}}), "/home/ada/.config/app.quarn.q");
  EXPECT_EQ(ok(*paths, "resolve_directory", {{"directory", 14}, {"path", "userfiles/a.json"}}),
            "/home/ada/.local/share/app.quarn.q/userfiles/a.json");
  EXPECT_EQ(ok(*paths, "resolve_directory", {{"directory", 12}}), "/tmp");
  EXPECT_EQ(ok(*paths, "resolve_directory", {{"directory", 6}}), "/home/ada/Documents");
  // Two steps up from the data folder would give /home/ada/.local/.ssh/id, outside the base.
  EXPECT_NE(refused(*paths, "resolve_directory", {{"directory", 14}, {"path", "../../.ssh/id"}}).find("leaves"),
            std::string::npos);
  EXPECT_NE(refused(*paths, "resolve_directory", {{"directory", 13}, {"path", "/etc/passwd"}}).find("leaves"),
            std::string::npos);
  EXPECT_EQ(refused(*paths, "resolve_directory", {{"directory", 99}}), "resolve_directory: unknown base directory 99");
  EXPECT_EQ(ok(*paths, "join", {{"paths", {"/home/ada", "plans/", "a.qzf"}}}), "/home/ada/plans/a.qzf");
  // Unlike resolve_directory, join has no base to stay within, so ".." simply cancels "plans".
  EXPECT_EQ(ok(*paths, "join", {{"paths", {"/home/ada/plans/", "../b.qzf"}}}), "/home/ada/b.qzf");
  EXPECT_EQ(ok(*paths, "dirname", {{"path", "/home/ada/plans/a.qzf"}}), "/home/ada/plans");
  EXPECT_EQ(ok(*paths, "basename", {{"path", "/home/ada/plans/a.qzf"}}), "a.qzf");
  EXPECT_EQ(ok(*paths, "basename", {{"path", "/home/ada/plans/a.qzf"}, {"ext", ".qzf"}}), "a");
  // The extension comes without its dot and keeps its case, while basename above takes the suffix
  // with the dot.
  EXPECT_EQ(ok(*paths, "extname", {{"path", "/home/ada/plans/a.QLN"}}), "QLN");
  // The "." and the doubled slash vanish, "c/.." cancels out and the trailing slash is dropped.
  EXPECT_EQ(ok(*paths, "normalize", {{"path", "/a/./b//c/../d/"}}), "/a/b/d");
  EXPECT_EQ(ok(*paths, "is_absolute", {{"path", "plans/a.qzf"}}), false);
  // One entry that is not a string refuses the whole list.
  EXPECT_NE(refused(*paths, "join", {{"paths", {"/a", 3}}}).find("array of strings"), std::string::npos);
  EXPECT_NE(refused(*paths, "dirname", {{"path", "/"}}).find("no parent"), std::string::npos);
}

}  // namespace
}  // namespace webshell
