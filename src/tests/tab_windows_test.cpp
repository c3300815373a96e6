// Tab windows: labels from the millisecond clock that never repeat, the
// payload stored before the answer and taken once, and the window built in
// a later turn with exactly the label, page, title and size asked for.
#include "quarn/tab_windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "quarn/commands.h"
#include "shell_test_support.h"

namespace quarn::testing {
namespace {

using namespace std::chrono;
using Clock = system_clock;

// A time before the epoch counts as 0 instead of wrapping around in the unsigned result. Fractions
// are cut off: 5 s and 999,999,999 ns are 5999 ms, not 6000.
TEST(TabLabels, MillisecondsSinceTheEpochRoundedDown) {
  // The cast to the clock's own duration keeps the sum a Clock::time_point where the clock ticks
  // more coarsely than nanoseconds.
  const std::pair<Clock::time_point, std::uint64_t> cases[] = {
      {Clock::time_point{}, 0},
      {Clock::time_point{} - seconds(1), 0},
      {Clock::time_point{} + seconds(5) + duration_cast<Clock::duration>(nanoseconds(999'999'999)), 5999},
      {Clock::time_point{} + milliseconds(1'700'000'000'123), 1'700'000'000'123},
  };
  for (const auto& [at, count] : cases) EXPECT_EQ(epoch_milliseconds(at), count);
  EXPECT_EQ(tab_label(0), "tab-0");
  EXPECT_EQ(tab_label(1'700'000'000'123), "tab-1700000000123");
}

// The first argument is the clock, the second the last count handed out, if there was one. The
// clock wins only when it is greater; otherwise the result is the last count plus one, so 500
// after 500 gives 501 and 500 after 900 gives 901.
TEST(TabLabels, ALabelIsTheClockUnlessTheClockHasNotPassedTheLastOne) {
  EXPECT_EQ(next_tab_count(500, std::nullopt), 500u);
  EXPECT_EQ(next_tab_count(500, 400), 500u);
  EXPECT_EQ(next_tab_count(500, 500), 501u);
  EXPECT_EQ(next_tab_count(500, 900), 901u) << "a clock set back does not reuse a label";
}

// Many of these requests fall into the same millisecond, so the clock alone would repeat labels.
// The test covers the whole path: label, stored payload, and the window built later.
TEST(TabLabels, AThousandRequestsInATightLoopGetAThousandIncreasingLabelsAndWindows) {
  auto runtime = runtime_with_states();
  std::vector<std::string> labels;
  for (int i = 0; i < 1000; ++i) {
    auto answer =
        open_new_tab_with_payload(*runtime, NewTabRequest{Json{{"n", i}}, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(answer);
    labels.push_back(answer->get<std::string>());
  }
  std::uint64_t last = 0;
  for (const std::string& label : labels) {
    ASSERT_TRUE(label.starts_with("tab-")) << label;
    // Skips the four characters of "tab-" and compares the rest as a number, because comparing
    // text would order "tab-10" before "tab-9".
    const std::uint64_t count = std::stoull(label.substr(4));
    EXPECT_GT(count, last) << label;
    last = count;
  }
  // All payloads are stored while no window exists yet, so a page finds its payload however early
  // it asks.
  EXPECT_EQ(runtime->state<PendingTabPayloads>().with([](const TabPayloadStore& s) { return s.payloads.size(); }),
            1000u);
  EXPECT_TRUE(runtime->created.empty()) << "no window is built inside the request";
  // Runs the work that the requests left for a later turn; the windows must then come in the order
  // of the requests.
  runtime->run_pending();
  ASSERT_EQ(runtime->created.size(), 1000u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    EXPECT_EQ(runtime->created[i].label, labels[i]);
    // Payload i must sit under label i. A swapped or overwritten entry would show up here even
    // though the number of entries is right.
    EXPECT_EQ(take_tab_payload(runtime->state<PendingTabPayloads>(), labels[i]), Json({{"n", i}}));
  }
}

TEST(TabWindows, TheWindowHasTheLabelTheTabPageAndTheTitleAndSizeAskedFor) {
  struct Case {
    const char* name;
    NewTabRequest request;
    std::string title;
    double width, height;
  };
  // A request lists payload, title, width and height. Each missing part gets its own default, so a
  // width alone keeps the height of 600. An empty title is present, not missing, and sizes are
  // passed on without a range check, as -5 and 0 show.
  const Case cases[] = {
      {"only a payload", {Json(1), std::nullopt, std::nullopt, std::nullopt}, "Quarn 5", 800, 600},
      {"an empty title", {Json(1), std::string(), std::nullopt, std::nullopt}, "", 800, 600},
      {"a width alone", {Json(1), std::nullopt, 1024.0, std::nullopt}, "Quarn 5", 1024, 600},
      {"everything, a negative size unchanged", {Json(1), "Plan b", -5.0, 0.0}, "Plan b", -5, 0},
  };
  for (const Case& c : cases) {
    auto runtime = runtime_with_states();
    const std::string label = open_new_tab_with_payload(*runtime, c.request)->get<std::string>();
    runtime->run_pending();
    ASSERT_EQ(runtime->created.size(), 1u) << c.name;
    const webshell::WindowSpec& spec = runtime->created[0];
    // The answer and the window must carry the same label, since the page's payload is looked up
    // by the label of its window.
    EXPECT_EQ(spec.label, label) << c.name;
    EXPECT_EQ(spec.url, "index.html#loadfromparent") << c.name;
    EXPECT_EQ(spec.title, c.title) << c.name;
    EXPECT_EQ(spec.width, c.width) << c.name;
    EXPECT_EQ(spec.height, c.height) << c.name;
    EXPECT_EQ(spec.min_width, 0) << "nothing of the main window carries over: " << c.name;
    EXPECT_TRUE(spec.app_menu) << c.name;
    EXPECT_FALSE(spec.navigation) << c.name;
  }
}

// Null is the answer both for nothing stored and for a stored null, so the test also looks at the
// size of the store to tell the two apart.
TEST(TabWindows, ThePayloadIsTakenOnceByTheWindowWithItsLabel) {
  auto runtime = runtime_with_states();
  const Json document = {{"name", "p.qzf"}, {"dataAsArray", {60, 80, 108}}, {"unsaved", true}};
  const std::string label =
      open_new_tab_with_payload(*runtime, {document, std::nullopt, std::nullopt, std::nullopt})->get<std::string>();
  // Asking from another window must not use up the tab's payload, which the next line still finds.
  EXPECT_TRUE(take_new_tab_payload_for_current_window(*runtime, "main")->is_null()) << "nothing is stored for main";
  EXPECT_EQ(*take_new_tab_payload_for_current_window(*runtime, label), document);
  EXPECT_TRUE(take_new_tab_payload_for_current_window(*runtime, label)->is_null()) << "a second take";

  const std::string null_label =
      open_new_tab_with_payload(*runtime, {Json(nullptr), std::nullopt, std::nullopt, std::nullopt})
          ->get<std::string>();
  // The document was taken above, so the one entry left is the stored null.
  EXPECT_EQ(runtime->state<PendingTabPayloads>().with([](const TabPayloadStore& s) { return s.payloads.size(); }), 1u)
      << "null is stored like any payload";
  EXPECT_TRUE(take_new_tab_payload_for_current_window(*runtime, null_label)->is_null());
  EXPECT_TRUE(runtime->state<PendingTabPayloads>().with([](const TabPayloadStore& s) { return s.payloads.empty(); }));
}

TEST(TabWindows, AFailedBuildIsOneLineAndTheCallerHasTheLabelAndThePayloadStays) {
  auto runtime = runtime_with_states();
  // The error strikes only when the window is built in run_pending; by then the request has been
  // answered with its label.
  runtime->create_error = "the display is gone";
  const std::string label =
      open_new_tab_with_payload(*runtime, {Json("x"), std::nullopt, std::nullopt, std::nullopt})->get<std::string>();
  ::testing::internal::CaptureStderr();
  runtime->run_pending();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "open_new_tab_with_payload: failed to build " + label + ": the display is gone\n");
  // The payload is still stored under its label after the failure; nothing cleans it up.
  EXPECT_EQ(take_tab_payload(runtime->state<PendingTabPayloads>(), label), Json("x"));
}

TEST(TabWindows, TheDispatcherTakesTheArgumentsAndTheCallingWindow) {
  auto runtime = runtime_with_states();
  // Only the two bodies under test are filled in, with the real functions, so the calls run from
  // the JSON arguments to the stored payload.
  CommandBodies bodies;
  bodies.open_new_tab_with_payload = open_new_tab_with_payload;
  bodies.take_new_tab_payload_for_current_window = take_new_tab_payload_for_current_window;
  // The width and height keys are absent and the title is null; both forms have to work as "not
  // given".
  Call open("open_new_tab_with_payload",
            json_body({{"payload", {{"name", "a.qzf"}, {"path", "/p/a.qzf"}}}, {"title", nullptr}}));
  ASSERT_TRUE(invoke_handler(bodies, *runtime, open.invoke));
  ASSERT_TRUE(open.answer() && open.answer()->kind == Answer::Kind::json);
  const std::string label = open.answer()->value.get<std::string>();
  runtime->run_pending();
  ASSERT_EQ(runtime->created.size(), 1u);
  EXPECT_EQ(runtime->created[0].title, "Quarn 5") << "a null title is the default";
  // The call is made in the name of the new tab. Its arguments are empty, so the dispatcher has to
  // pass on the calling window's label; from "main" the answer would be null.
  Call take("take_new_tab_payload_for_current_window", json_body(Json::object()), label);
  ASSERT_TRUE(invoke_handler(bodies, *runtime, take.invoke));
  EXPECT_EQ(take.answer()->value.dump(), R"({"name":"a.qzf","path":"/p/a.qzf"})");
}

}  // namespace
}  // namespace quarn::testing
