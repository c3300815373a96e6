// Help windows: an existing label brought forward instead of rebuilt, the
// start address chosen by its exact prefix, a window with its own empty menu
// and the navigation rule, and the rule itself.
#include "quarn/help_windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_test_support.h"

namespace quarn::testing {
namespace {

// Fixed title and size, which the build test reads back from the window's spec. With the default
// label, two requests aim at the same window, so a test that wants separate windows passes its own
// label or uses a new runtime.
HelpWindowRequest request(std::string url, std::string label = "help-manual") {
  return HelpWindowRequest{std::move(url), "Manual", 1000, 800, std::move(label)};
}

TEST(HelpNavigationPolicy, OwnPagesNonWebSchemesAndTheStartOriginStayEverythingElseGoesToTheBrowser) {
  struct Case {
    const char* start;  // nullptr: opened on a page path
    const char* target;
    HelpNavigation expected;
  };
  const HelpNavigation stay = HelpNavigation::stay, browser = HelpNavigation::browser;
  const Case cases[] = {
      {nullptr, "quarn://localhost/doc/en/licences.html", stay},
      {nullptr, "about:blank", stay},
      {nullptr, "data:text/html,x", stay},
      {nullptr, "blob:quarn://localhost/1f2e", stay},
      {nullptr, "file:///etc/passwd", stay},
      {nullptr, "mailto:team@example.org", stay},
      {nullptr, "http://localhost/doc/", stay},
      {nullptr, "https://localhost:8443/doc/", stay},
      {nullptr, "https://example.org/", browser},
      {nullptr, "http://127.0.0.1/", browser},
      {"https://docs.example.org/manual/", "https://docs.example.org/other#x", stay},
      {"https://docs.example.org/manual/", "https://docs.example.org:443/x", stay},
      {"https://docs.example.org/manual/", "https://DOCS.example.org/x", stay},
      {"https://docs.example.org/manual/", "http://docs.example.org/x", browser},
      {"https://docs.example.org/manual/", "https://docs.example.org:8443/x", browser},
      {"https://docs.example.org/manual/", "https://sub.docs.example.org/", browser},
      {"https://docs.example.org/manual/", "https://example.org/", browser},
      {"https://docs.example.org/manual/", "http://localhost:5173/", stay},
      {"https://docs.example.org/manual/", "about:blank", stay},
      {"http://[::1]:8000/", "http://[0:0::1]:8000/page", stay},
      {"http://127.0.0.1:8000/", "http://localhost:8000/", stay},
      {"http://127.0.0.1:8000/", "http://127.0.0.2:8000/", browser},
  };
  for (const Case& c : cases) {
    std::optional<WebUrl> start;
    // Both parse results are dereferenced unchecked, so an address added to the table has to be
    // one that parses.
    if (c.start != nullptr) start = *parse_web_url(c.start);
    EXPECT_EQ(help_navigation_policy(start, *parse_web_url(c.target)), c.expected)
        << (c.start ? c.start : "(page path)") << " -> " << c.target;
  }
}

// The hook answers true to let the window load the address itself and false to keep the window
// where it is.
TEST(HelpNavigationHook, AnAddressForTheBrowserIsOpenedThereAndTheWindowStays) {
  auto runtime = runtime_with_states();
  auto hook = help_navigation_hook(*runtime, std::nullopt);
  EXPECT_TRUE(hook("quarn://localhost/doc/en/index.html"));
  EXPECT_TRUE(runtime->opened_urls.empty());
  // The space shows that the browser gets the text as the page gave it, not a parsed and
  // re-encoded form such as a%20b.
  EXPECT_FALSE(hook("https://example.org/a b"));
  EXPECT_EQ(runtime->opened_urls, std::vector<std::string>{"https://example.org/a b"}) << "the full text, unchanged";

  // With the browser failing, the hook still answers false: the window does not load the outside
  // address as a fallback, and the failure shows as one line on stderr.
  runtime->open_error = "no browser";
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(hook("https://example.org/b"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "open_help_window: cannot open https://example.org/b in the browser: no browser\n");
  EXPECT_FALSE(hook("not a url")) << "an address that does not parse is refused";
  // Two entries: "a b" and the failed attempt for "b". The text that does not parse adds none.
  EXPECT_EQ(runtime->opened_urls.size(), 2u);
}

// The requested address differs from anything the windows show and must be ignored: an existing
// label decides alone, whether it is a help window or the main one.
TEST(HelpWindows, AnExistingWindowIsRestoredShownAndFocusedAndNothingElse) {
  auto runtime = runtime_with_states();
  // Only this window is minimized, yet the same three actions are expected for both, so the
  // unminimize is asked without looking at the window's state.
  runtime->add_window("help-manual").minimized = true;
  runtime->add_window("main");
  for (const char* label : {"help-manual", "main"}) {
    // The runtime keeps adding to this list, so the second label would otherwise see the first
    // one's actions too.
    runtime->window_actions.clear();
    EXPECT_TRUE(open_help_window(*runtime, request("https://elsewhere.example/", label))->is_null());
    runtime->run_pending();
    EXPECT_EQ(runtime->window_actions,
              (std::vector<std::string>{std::string("unminimize ") + label, std::string("show ") + label,
                                        std::string("focus ") + label}));
  }
  EXPECT_TRUE(runtime->created.empty());
}

TEST(HelpWindows, TheWindowIsBuiltLaterWithItsOwnEmptyMenuAndTheNavigationRule) {
  struct Case {
    const char* url;
    const char* address;
  };
  const Case cases[] = {
      {"doc/en/index.html", "quarn://localhost/doc/en/index.html"},
      {"/doc/en/sbom.html", "quarn://localhost/doc/en/sbom.html"},
      {"HTTPS://example.org/", "quarn://localhost/HTTPS://example.org/"},
      {"https:/example.org/", "quarn://localhost/https:/example.org/"},
      {" https://example.org/", "quarn://localhost/ https://example.org/"},
      {"https://docs.example.org/manual/", "https://docs.example.org/manual/"},
  };
  for (const Case& c : cases) {
    // A new runtime for each case: all requests share one label, so in a shared runtime the second
    // case would merely focus the first window.
    auto runtime = runtime_with_states();
    EXPECT_TRUE(open_help_window(*runtime, request(c.url))->is_null());
    EXPECT_TRUE(runtime->created.empty()) << "not inside the command";
    runtime->run_pending();
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(runtime->created.size(), 1u) << c.url;
    const webshell::WindowSpec& spec = runtime->created[0];
    EXPECT_EQ(spec.label, "help-manual");
    EXPECT_EQ(spec.url, c.address) << c.url;
    EXPECT_EQ(spec.title, "Manual");
    EXPECT_EQ(spec.width, 1000);
    EXPECT_EQ(spec.height, 800);
    EXPECT_FALSE(spec.app_menu);
    ASSERT_TRUE(spec.navigation);
    // The rule also sees the window's own start address; a false here would leave the new window
    // without its page.
    EXPECT_TRUE(spec.navigation(c.address)) << "the first load goes ahead: " << c.url;
  }
}

TEST(HelpWindows, AWindowOnAnOutsideAddressKeepsItsOwnOrigin) {
  auto runtime = runtime_with_states();
  (void)open_help_window(*runtime, request("https://docs.example.org/manual/"));
  runtime->run_pending();
  // at(0) throws when no window was built, which fails the test instead of reading past the end.
  const auto& navigation = runtime->created.at(0).navigation;
  EXPECT_TRUE(navigation("https://docs.example.org:443/chapter-2"));
  EXPECT_FALSE(navigation("http://docs.example.org/chapter-2"));
  EXPECT_EQ(runtime->opened_urls, std::vector<std::string>{"http://docs.example.org/chapter-2"});
}

TEST(HelpWindows, AnOutsideAddressThatDoesNotParseOpensNoWindow) {
  auto runtime = runtime_with_states();
  (void)open_help_window(*runtime, request("http://"));
  ::testing::internal::CaptureStderr();
  runtime->run_pending();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "open_help_window: invalid URL help-manual (http://): invalid URL: the host is empty\n");
  EXPECT_TRUE(runtime->created.empty());
}

// Neither request finds a window, because building waits for run_pending(); both therefore queue a
// build, and the second one fails on the label that the first has just taken.
TEST(HelpWindows, TwoRequestsBeforeTheFirstWindowExistsGiveOneWindowAndOneLine) {
  auto runtime = runtime_with_states();
  (void)open_help_window(*runtime, request("doc/en/index.html"));
  (void)open_help_window(*runtime, request("doc/en/other.html"));
  ::testing::internal::CaptureStderr();
  runtime->run_pending();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "open_help_window: failed to build help-manual: a window with the label help-manual already exists\n");
  EXPECT_EQ(runtime->window_labels(), std::vector<std::string>{"help-manual"});
}

}  // namespace
}  // namespace quarn::testing
