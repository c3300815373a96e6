// Application windows, focus tracking, the target of a menu click and the
// quit sequence, over a fake window registry.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "quarn/commands.h"
#include "quarn/setup.h"
#include "quarn/window_events.h"
#include "shell_test_support.h"

namespace quarn::testing {
namespace {

using webshell::WindowEvent;

// "main" must match as a whole, while "tab-" and "win-" are prefixes that need nothing after them.
// A prefix counts only at the start, so "xtab-1" is no application window.
TEST(AppWindowLabel, MainTabAndWinWindowsOnlyByteExact) {
  const std::pair<const char*, bool> cases[] = {
      {"main", true},        {"tab-1734000000000", true}, {"tab-", true},      {"win-", true},
      {"win-x", true},       {"Main", false},             {"MAIN", false},     {"main ", false},
      {"mainx", false},      {"tab", false},              {"win", false},      {"", false},
      {"Tab-1", false},      {"preview", false},          {"help-manual", false}, {"tab_1", false},
      {"xtab-1", false},
  };
  for (const auto& [label, app] : cases) EXPECT_EQ(is_app_window_label(label), app) << '"' << label << '"';
}

TEST(MenuClickPayload, HasIdThenTargetWindowLabel) {
  // Comparing the dumped text also fixes the order of the keys, which comparing parsed objects
  // need not do.
  EXPECT_EQ(menu_click_payload("file-save", "tab-7").dump(), R"({"id":"file-save","target_window_label":"tab-7"})");
}

// A window of the menu-target cases: label and the answer of its focus query
// ("yes", "no", "fails").
struct Win {
  const char* label;
  const char* focus;
};

// The recorded label wins as long as its window exists, even when another tab reports the focus.
// After it comes the first application window that reports the focus, then "main" if it exists.
// With none of these, no event is sent.
TEST(MenuTarget, LastFocusedThenFirstFocusedAppWindowThenMain) {
  struct Case {
    const char* name;
    std::vector<Win> windows;
    std::optional<std::string> last_focused;
    std::optional<std::string> target;  // nothing: no event
  };
  // For example, with tab-1 recorded but gone and tab-2 focused the target is tab-2; with tab-1
  // still there it stays tab-1, even while the preview has the focus.
  const std::vector<Case> cases = {
      {"the last focused tab still exists", {{"main", "no"}, {"tab-1", "no"}, {"tab-2", "yes"}}, "tab-1", "tab-1"},
      {"last focused destroyed, another tab focused", {{"main", "no"}, {"tab-2", "yes"}}, "tab-1", "tab-2"},
      {"the preview has the focus", {{"main", "no"}, {"tab-1", "no"}, {"preview", "yes"}}, "tab-1", "tab-1"},
      {"nothing recorded, no focused app window", {{"main", "no"}, {"preview", "yes"}}, std::nullopt, "main"},
      {"a failing focus query is passed over", {{"tab-1", "fails"}, {"tab-2", "yes"}, {"main", "no"}}, std::nullopt,
       "tab-2"},
      {"a focused help window does not count", {{"help-manual", "yes"}, {"main", "no"}}, std::nullopt, "main"},
      {"the first focused app window in snapshot order", {{"tab-2", "yes"}, {"main", "yes"}}, std::nullopt, "tab-2"},
      {"a recorded label that is no app window", {{"main", "no"}}, "preview", "main"},
      {"no main and no candidate", {{"preview", "yes"}, {"tab-1", "no"}}, "tab-9", std::nullopt},
      {"no window at all", {}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    auto runtime = runtime_with_states();
    for (const Win& w : c.windows) {
      const std::string focus = w.focus;
      // An empty optional stands for a query that failed, which is different from a window that
      // answers "not focused".
      runtime->add_window(w.label).focused = focus == "fails" ? std::nullopt : std::optional<bool>(focus == "yes");
    }
    LastFocusedWindow last;
    // Written directly into the cell, since focus events record only application windows and one
    // case needs "preview" in it.
    last.with([&](std::optional<std::string>& cell) { cell = c.last_focused; });
    handle_menu_event(last, *runtime, webshell::MenuEvent{"view-zoom-in"});
    // Without a target there must be no event at all; the checks below would read one that does
    // not exist.
    if (!c.target) {
      EXPECT_TRUE(runtime->emitted.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(runtime->emitted.size(), 1u) << c.name;
    const webshell::testing::Emitted& e = runtime->emitted[0];
    // The window meant is named in the payload. Each page compares that label with its own to
    // decide whether to act.
    EXPECT_FALSE(e.target.has_value()) << c.name << ": the event goes to all windows";
    EXPECT_EQ(e.event, "quarn-menu-click") << c.name;
    EXPECT_EQ(e.payload, menu_click_payload("view-zoom-in", *c.target)) << c.name;
    // A click reads the record but leaves it alone, even when the recorded window no longer
    // exists.
    last.with([&](const std::optional<std::string>& cell) { EXPECT_EQ(cell, c.last_focused) << c.name; });
  }
}

// Only an application window gaining the focus changes the record. Losing the focus, a help or
// preview window, and the destruction of the recorded window leave it as it is.
TEST(FocusTracking, RecordsTheAppWindowThatLastGainedTheFocus) {
  auto runtime = runtime_with_states();
  LastFocusedWindow last;
  // Sends one focus event and returns the record as it stands afterwards.
  auto focus = [&](const char* label, bool gained) {
    handle_window_event(last, *runtime, WindowEvent{WindowEvent::Kind::focused, label, gained});
    return last.with([](const std::optional<std::string>& cell) { return cell; });
  };
  EXPECT_EQ(focus("preview", true), std::nullopt) << "empty until an app window gains the focus";
  EXPECT_EQ(focus("tab-1", true), "tab-1");
  EXPECT_EQ(focus("preview", true), "tab-1");
  EXPECT_EQ(focus("tab-1", false), "tab-1");
  EXPECT_EQ(focus("main", true), "main");
  EXPECT_EQ(focus("help-manual", true), "main");
  handle_window_event(last, *runtime, WindowEvent{WindowEvent::Kind::destroyed, "main", false});
  // The record may name a destroyed window; the menu target copes by checking that the window
  // still exists.
  EXPECT_EQ(last.with([](const std::optional<std::string>& cell) { return cell; }), "main");
  EXPECT_TRUE(runtime->close_requests.empty() && !runtime->exit_code) << "no quit in progress";
}

// The quit sequence as the dispatcher, the window-event hook and the
// "close-cancelled" listener carry it. Steps: "quit", "destroy <label>",
// "cancel" (a page refuses), "open <label>".
struct QuitCase {
  const char* name;
  // Added in this order, which is also the order in which the windows are asked to close.
  std::vector<std::string> windows;
  std::vector<std::string> steps;
  // Collected over all steps. A request only asks; the window goes away when a "destroy" step says
  // so.
  std::vector<std::string> close_requests;  // in order
  // Empty when the program must still be running after the last step.
  std::optional<int> exit_code;
  bool quitting_after;
};

// A quit first asks every window but main, then main once it is the only one left, and exits with
// 0 when none remains. With main, tab-1 and tab-2, destroying tab-1 causes nothing, destroying
// tab-2 asks main, and destroying main exits.
TEST(QuitSequence, ClosesEveryOtherWindowThenMainThenExits) {
  // A refusal clears the flag, so the later destruction of tab-2 no longer leads to main. A window
  // opened during a quit is not asked itself, but main has to wait for it: after tab-1 is gone
  // tab-9 remains, and main is asked only once tab-9 is destroyed. A repeated quit asks again
  // without remembering earlier requests.
  const std::vector<QuitCase> cases = {
      {"only main", {"main"}, {"quit", "destroy main"}, {"main"}, 0, true},
      {"main and two tabs",
       {"main", "tab-1", "tab-2"},
       {"quit", "destroy tab-1", "destroy tab-2", "destroy main"},
       {"tab-1", "tab-2", "main"},
       0,
       true},
      {"the first destroyed tab causes nothing", {"main", "tab-1", "tab-2"}, {"quit", "destroy tab-2"},
       {"tab-1", "tab-2"}, std::nullopt, true},
      {"help windows and the preview are asked like tabs",
       {"main", "help-manual", "tab-1", "preview"},
       {"quit", "destroy tab-1", "destroy preview", "destroy help-manual", "destroy main"},
       {"help-manual", "tab-1", "preview", "main"},
       0,
       true},
      {"no window at all", {}, {"quit"}, {}, 0, true},
      {"a tab refuses",
       {"main", "tab-1", "tab-2"},
       {"quit", "cancel", "destroy tab-2"},
       {"tab-1", "tab-2"},
       std::nullopt,
       false},
      {"main refuses at the end, a later quit starts over",
       {"main"},
       {"quit", "cancel", "quit", "destroy main"},
       {"main", "main"},
       0,
       true},
      {"main destroyed while a tab remains", {"main", "tab-1"}, {"quit", "destroy main", "destroy tab-1"}, {"tab-1"}, 0,
       true},
      {"a window destroyed without a quit", {"main", "tab-1"}, {"destroy tab-1", "destroy main"}, {}, std::nullopt,
       false},
      {"close-cancelled without a quit", {"main"}, {"cancel"}, {}, std::nullopt, false},
      {"a window opened after the quit started waits its turn",
       {"main", "tab-1"},
       {"quit", "open tab-9", "destroy tab-1", "destroy tab-9"},
       {"tab-1", "main"},
       std::nullopt,
       true},
      {"quit twice asks every other window twice",
       {"main", "tab-1", "tab-2"},
       {"quit", "quit"},
       {"tab-1", "tab-2", "tab-1", "tab-2"},
       std::nullopt,
       true},
  };
  for (const QuitCase& c : cases) {
    auto runtime = runtime_with_states();
    for (const std::string& label : c.windows) runtime->add_window(label);
    // Registers the "close-cancelled" listener, without which the "cancel" steps would have no
    // effect.
    ASSERT_TRUE(setup_app(*runtime, {}));
    LastFocusedWindow last;
    // No body is filled in, so quit_app has to work through the dispatcher alone.
    const CommandBodies bodies;
    for (const std::string& step : c.steps) {
      // Splits "destroy tab-1" into verb and label; for a single word the label stays empty.
      std::istringstream words(step);
      std::string verb, label;
      words >> verb >> label;
      if (verb == "quit") {
        Call call("quit_app", json_body(Json::object()));
        ASSERT_TRUE(invoke_handler(bodies, *runtime, call.invoke));
        EXPECT_TRUE(call.answer() && call.answer()->value.is_null()) << c.name;
      } else if (verb == "destroy") {
        // The window leaves the registry before the event is handled, because the quit decides by
        // the windows that remain.
        runtime->remove_window(label);
        handle_window_event(last, *runtime, WindowEvent{WindowEvent::Kind::destroyed, label, false});
      } else if (verb == "cancel") {
        // Sent in the name of tab-1 even in cases without such a window, since neither the sender
        // nor the payload matters.
        runtime->page_emits("tab-1", "close-cancelled", Json({{"any", "payload"}}));
      } else if (verb == "open") {
        runtime->add_window(label);
      }
      // Finishes the work a step has queued, so the next step starts from a settled state.
      runtime->run_pending();
    }
    EXPECT_EQ(runtime->close_requests, c.close_requests) << c.name;
    EXPECT_EQ(runtime->exit_code, c.exit_code) << c.name;
    EXPECT_EQ(runtime->state<Quitting>().load(), c.quitting_after) << c.name;
  }
}

TEST(QuitSequence, AFailedCloseRequestIsNeitherReportedNorRetried) {
  auto runtime = runtime_with_states();
  runtime->add_window("main");
  runtime->add_window("tab-1");
  runtime->accepting_requests = false;
  runtime->state<Quitting>().store(true);
  continue_quit(*runtime, std::nullopt);
  // Requests are accepted again before the queued work runs, so a retry would be recorded and fail
  // the check below.
  runtime->accepting_requests = true;
  runtime->run_pending();
  EXPECT_TRUE(runtime->close_requests.empty());
  EXPECT_FALSE(runtime->exit_code);
}

}  // namespace
}  // namespace quarn::testing
