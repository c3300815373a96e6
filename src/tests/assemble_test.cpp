// Start-up's registrations: the four states with their initial values, the
// plugins in their order, and hooks that share one LastFocusedWindow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/assemble.h"
#include "quarn/window_events.h"
#include "shell_test_support.h"

namespace quarn::testing {
namespace {

// Checks what assemble() leaves in a builder, and that the hooks from app_hooks work on one shared
// object. The first test reads the builder's states, plugins and hooks without running an
// application; the second calls the hooks by hand on a fake runtime and reads what was emitted.
TEST(Assemble, RegistersTheStatesWithTheirInitialValuesAndThePluginsInOrder) {
  webshell::Builder builder;
  assemble(builder, app_hooks(std::make_shared<LastFocusedWindow>(), std::make_shared<const CommandBodies>()));

  webshell::StateRegistry& states = builder.states();
  // Asserted before the values are read, since the lines below dereference the found pointers.
  ASSERT_NE(states.find<PendingOpens>(), nullptr);
  ASSERT_NE(states.find<PendingTabPayloads>(), nullptr);
  ASSERT_NE(states.find<Quitting>(), nullptr);
  ASSERT_NE(states.find<ServerUrlOverride>(), nullptr);
  states.find<PendingOpens>()->with([](const PendingOpensData& p) {
    EXPECT_TRUE(p.files.empty());
    EXPECT_FALSE(p.frontend_ready);
  });
  states.find<PendingTabPayloads>()->with([](const TabPayloadStore& store) {
    EXPECT_TRUE(store.payloads.empty());
    EXPECT_FALSE(store.last_label_count);
  });
  EXPECT_FALSE(states.find<Quitting>()->load());
  EXPECT_FALSE(states.find<ServerUrlOverride>()->with([](const auto& value) { return value.has_value(); }));

  std::vector<std::string> names;
  for (const auto& plugin : builder.plugins()) names.emplace_back(plugin->name());
  // Compared as a vector, so a changed order fails as well as a missing or extra plugin.
  EXPECT_EQ(names, (std::vector<std::string>{"opener", "os", "fs", "http", "dialog", "shell", "clipboard-manager",
                                             "single-instance"}));
  EXPECT_TRUE(builder.setup_hook());
  EXPECT_EQ(builder.window_hooks().size(), 1u);
  EXPECT_EQ(builder.menu_hooks().size(), 1u);
  EXPECT_TRUE(builder.invoke());
}

TEST(Assemble, TheWindowAndMenuHooksShareTheLastFocusedWindow) {
  auto last = std::make_shared<LastFocusedWindow>();
  const AppHooks hooks = app_hooks(last, std::make_shared<const CommandBodies>());
  auto runtime = runtime_with_states();
  runtime->add_window("main");
  runtime->add_window("tab-3");
  // Focus goes to tab-3 although main was added first, so a payload naming tab-3 shows that the
  // menu hook reads what the window hook recorded.
  hooks.window_event(*runtime, webshell::WindowEvent{webshell::WindowEvent::Kind::focused, "tab-3", true});
  hooks.menu_event(*runtime, webshell::MenuEvent{"edit-undo"});
  ASSERT_EQ(runtime->emitted.size(), 1u);
  EXPECT_EQ(runtime->emitted[0].payload, menu_click_payload("edit-undo", "tab-3"));
}

}  // namespace
}  // namespace quarn::testing
