// The screenshot's window choice.
#include <gtest/gtest.h>

#include <vector>

#include "quarn/screenshot/capture_window.h"

namespace quarn::screenshot {
namespace {

// Checks the window choice against a table of window lists, where these three helpers give the
// possible focus answers: yes, no and query failed.
WindowFocus focused(std::string label) { return {std::move(label), true}; }
WindowFocus unfocused(std::string label) { return {std::move(label), false}; }
WindowFocus failing(std::string label) { return {std::move(label), std::nullopt}; }

TEST(CaptureWindow, TheFocusedApplicationWindowElseMain) {
  struct Case {
    const char* name;
    std::vector<WindowFocus> windows;
    std::optional<std::string> chosen;
  };
  std::vector<Case> cases;
  cases.push_back({"focused tab", {unfocused("main"), focused("tab-1")}, "tab-1"});
  // The preview window has the focus but is not an application window, so the choice falls back to
  // main.
  cases.push_back({"focused preview", {unfocused("main"), focused("preview")}, "main"});
  cases.push_back({"focused help window", {focused("help-manual"), unfocused("main")}, "main"});
  cases.push_back({"nothing focused", {unfocused("tab-1"), unfocused("main")}, "main"});
  // The failed query on tab-1 does not end the search; tab-2 after it is still found.
  cases.push_back({"failed query skipped", {failing("tab-1"), focused("tab-2"), unfocused("main")}, "tab-2"});
  cases.push_back({"first focused in list order", {focused("tab-2"), focused("win-1"), unfocused("main")}, "tab-2"});
  // The focused preview does not qualify and main is not listed, so both passes find nothing.
  cases.push_back({"no main, nothing focused", {unfocused("tab-1"), focused("preview")}, std::nullopt});
  cases.push_back({"no windows", {}, std::nullopt});
  // The case name is printed on a mismatch, since all cases share this line.
  for (const Case& c : cases) EXPECT_EQ(choose_capture_window(c.windows), c.chosen) << c.name;
}

}  // namespace
}  // namespace quarn::screenshot
