// The access rules hold the grants of the two capabilities as data.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/access_rules.h"
#include "app/context.h"

namespace {

// Pins the rule data and the configuration by counts and samples, so an added or dropped grant
// shows up as a failed number. commands_of turns a capability's list into a set, which folds
// duplicates together, and yields an empty set for an unknown name. The first test compares those
// sets, the second looks up scopes by command, and the third reads the configuration and the built
// context.
std::set<std::string> commands_of(const app::AccessRules& rules, const std::string& capability) {
  for (const auto& c : rules.capabilities)
    if (c.name == capability) return {c.commands.begin(), c.commands.end()};
  return {};
}

}  // namespace

TEST(AccessRules, TheTwoCapabilitiesGrantTheirCommands) {
  const auto rules = app::access_rules();
  const auto main_tabs = commands_of(rules, "main_tabs_capability");
  const auto all_windows = commands_of(rules, "all_windows_capability");
  std::set<std::string> every(main_tabs);
  every.insert(all_windows.begin(), all_windows.end());
  // 121 shared commands, 9 of the main tabs alone and 22 of all windows alone add up to 152.
  EXPECT_EQ(every.size(), 152u);

  std::set<std::string> only_main_tabs, only_all_windows;
  for (const auto& c : main_tabs)
    if (!all_windows.count(c)) only_main_tabs.insert(c);
  for (const auto& c : all_windows)
    if (!main_tabs.count(c)) only_all_windows.insert(c);
  EXPECT_EQ(only_main_tabs.size(), 9u);
  EXPECT_TRUE(only_main_tabs.count("plugin:opener|open_url"));
  EXPECT_TRUE(only_main_tabs.count("plugin:os|platform"));
  EXPECT_EQ(only_all_windows.size(), 22u);
  EXPECT_TRUE(only_all_windows.count("plugin:clipboard-manager|read_html"));
  EXPECT_TRUE(only_all_windows.count("plugin:clipboard-manager|read_svg"));
  EXPECT_TRUE(only_all_windows.count("plugin:fs|write_file"));
  EXPECT_TRUE(only_all_windows.count("plugin:window|set_title"));
}

TEST(AccessRules, ScopesComeWithTheAllWindowsGrants) {
  const auto rules = app::access_rules();
  const auto& all_windows = rules.capabilities.at(1);
  ASSERT_EQ(all_windows.name, "all_windows_capability");
  // Returns a pointer into the scopes of rules, or null when the command has none.
  auto scope = [&](const std::string& command) {
    auto it = std::find_if(all_windows.scopes.begin(), all_windows.scopes.end(),
                           [&](const app::CommandScope& s) { return s.command == command; });
    return it == all_windows.scopes.end() ? nullptr : &*it;
  };
  // ASSERT stops the test here, so the next line does not dereference a null pointer.
  ASSERT_NE(scope("plugin:fs|mkdir"), nullptr);
  EXPECT_EQ(scope("plugin:fs|mkdir")->allow.at(0).path, "$TEMP/**");
  EXPECT_EQ(scope("plugin:opener|open_path")->allow.at(0).path, "$TEMP/*.html");
  EXPECT_EQ(scope("plugin:http|fetch_send")->allow.size(), 4u);
  // read_file is granted, yet has no command scope; null here means no entry, not a missing grant.
  EXPECT_EQ(scope("plugin:fs|read_file"), nullptr);
  EXPECT_EQ(rules.fs_scope.size(), 9u);
}

TEST(AppContext, HoldsIdentityAndTheOneWindow) {
  const auto config = app::app_config();
  EXPECT_EQ(config.product_name, "Quarn5");
  EXPECT_EQ(config.version, "5.0.6985");
  // "app.quarn.q" has 11 characters.
  EXPECT_EQ(config.identifier.size(), 11u);
  ASSERT_EQ(config.windows.size(), 1u);
  EXPECT_EQ(config.windows[0].label, "main");
  EXPECT_EQ(config.windows[0].title, "Quarn 5");
  EXPECT_EQ(config.windows[0].width, 1280);
  EXPECT_EQ(config.windows[0].min_height, 700);
  // A null provider is enough, since building the context only moves it into place.
  const auto context = app::build_app_context(nullptr);
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);
  EXPECT_EQ(context.package.name, "quarn-host");
}
