// The screenshot body with fake captures: the reply form, every failure
// text, the time-out and the immediate end when no result can come.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "quarn/screenshot/screenshot.h"

namespace quarn::screenshot {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Runs the screenshot body with start functions that answer at once, refuse, drop the sender, keep
// it, or answer from another thread. No web view is needed, because the body knows the capture
// only through the start function and the channel. The sample ends in 0 and 255, the two ends of a
// byte's range, so the reply shows that values are written as unsigned numbers.
const Bytes kPng = {137, 80, 78, 71, 13, 10, 26, 10, 0, 255};

std::vector<WindowFocus> main_only() {
  std::vector<WindowFocus> windows;
  windows.push_back({"main", false});
  return windows;
}

// A capture that answers at once with the given result.
StartSnapshot answering(CaptureResult result) {
  // The result is captured by value and copied into each send, so the function can be called more
  // than once.
  return [result](const std::string&, CaptureSender sender) {
    sender.send(result);
    return tessel::ok_status();
  };
}

TEST(Screenshot, AnswersThePngAsAJsonArrayOfByteValues) {
  std::string captured;
  StartSnapshot start = [&](const std::string& label, CaptureSender sender) {
    captured = label;
    // This sends before the wait has begun; the result stays in the channel and the wait finds it
    // at once.
    sender.send(kPng);
    return tessel::ok_status();
  };
  std::vector<WindowFocus> windows;
  windows.push_back({"main", false});
  // The focused tab comes after main in the list and must still be chosen.
  windows.push_back({"tab-7", true});
  auto reply = capture_screenshot(windows, start);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(captured, "tab-7");
  EXPECT_EQ(reply->dump(), "[137,80,78,71,13,10,26,10,0,255]");
}

TEST(Screenshot, FailuresAreAnsweredAndWrittenToStandardError) {
  struct Case {
    const char* name;
    std::vector<WindowFocus> windows;
    StartSnapshot start;
    std::string error;
  };
  std::vector<Case> cases;
  std::vector<WindowFocus> only_tab;
  only_tab.push_back({"tab-1", false});
  // The capture would succeed, but the lone tab is unfocused and there is no main, so it is never
  // started.
  cases.push_back({"no window", std::move(only_tab), answering(kPng), "No active webview window found"});
  cases.push_back({"cannot queue", main_only(),
                   [](const std::string&, CaptureSender) -> tessel::Status { return tessel::fail("window is gone"); },
                   "with_webview failed: window is gone"});
  cases.push_back({"capture error unchanged", main_only(), answering(tessel::fail("CapturePreview callback error: x")),
                   "CapturePreview callback error: x"});
  // The sender is destroyed unused when the start call ends, which brings the count to zero and
  // ends the wait.
  cases.push_back({"sender dropped", main_only(), [](const std::string&, CaptureSender) { return tessel::ok_status(); },
                   "WebView2 snapshot timed out: channel is empty and sending half is closed"});
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    const auto began = std::chrono::steady_clock::now();
    auto reply = capture_screenshot(c.windows, c.start);
    const auto took = std::chrono::steady_clock::now() - began;
    // Standard error is taken back before the assertions, since a failed ASSERT leaves the test at
    // once.
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(reply.ok()) << c.name;
    EXPECT_EQ(reply.error(), c.error) << c.name;
    EXPECT_EQ(err, "capture_windows_webview_png failed: " + c.error + "\n") << c.name;
    // The default limit is 10 seconds, so a run under 2 shows that the failure itself ended the
    // wait.
    EXPECT_LT(took, 2s) << c.name << " must not wait out the time limit";
  }
}

TEST(Screenshot, ACaptureThatNeverCompletesTimesOutAndALateResultIsDropped) {
  // Keeping the sender alive holds the count at one, so the wait ends by time and not by
  // disconnection.
  std::optional<CaptureSender> kept;
  StartSnapshot start = [&](const std::string&, CaptureSender sender) {
    kept.emplace(std::move(sender));
    return tessel::ok_status();
  };
  auto result = capture_windows_webview_png(main_only(), start, 50ms);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "WebView2 snapshot timed out: timed out waiting on channel");
  kept->send(kPng);  // after the wait: dropped without effect
  // The last sender goes after the receiver; its own share of the state keeps the mutex valid
  // until then.
  kept.reset();
}

TEST(Screenshot, TwoCapturesAtOnceEachGetTheirOwnResult) {
  // Both capturing threads call the start function, so the shared list of renderer threads needs a
  // lock.
  std::mutex lock;
  std::vector<std::thread> renderers;
  StartSnapshot start = [&](const std::string& label, CaptureSender sender) {
    std::lock_guard guard(lock);
    // The label and the sender are captured by value because the thread runs on after the start
    // call has returned.
    renderers.emplace_back([label, sender = std::move(sender)] {
      std::this_thread::sleep_for(20ms);
      // The answer is the label's own bytes, so a result delivered to the wrong capture would
      // show.
      sender.send(Bytes(label.begin(), label.end()));
    });
    return tessel::ok_status();
  };
  const std::vector<WindowFocus> main = main_only();
  std::vector<WindowFocus> tab;
  tab.push_back({"tab-2", true});
  // Each capture's answer as text: its bytes, or its error.
  std::string first, second;
  const auto capture_into = [&](const std::vector<WindowFocus>& windows, std::string& answer) {
    const CaptureResult result = capture_windows_webview_png(windows, start, 5s);
    answer = result.ok() ? std::string(result.value().begin(), result.value().end()) : result.error();
  };
  // std::thread copies its arguments; the reference wrappers let each thread write to the string
  // checked below.
  std::thread a(capture_into, std::cref(main), std::ref(first));
  std::thread b(capture_into, std::cref(tab), std::ref(second));
  a.join();
  b.join();
  // Once both captures are joined, nothing adds to the list, so it is read without the lock. Each
  // renderer must be joined, since destroying a joinable thread ends the program.
  for (auto& renderer : renderers) renderer.join();
  EXPECT_EQ(first, "main");
  EXPECT_EQ(second, "tab-2");
}

TEST(Screenshot, WhatTheWindowShellsSnapshotDelivered) {
  // No value means the rendering failed, while an empty vector means it ran but gave no bytes;
  // each has its own text.
  EXPECT_EQ(snapshot_result(std::nullopt).error(), "CapturePreview callback error: the web view could not be rendered");
  EXPECT_EQ(snapshot_result(Bytes{}).error(), "CapturePreview produced an empty stream");
  EXPECT_EQ(snapshot_result(kPng).value(), kPng);
}

}  // namespace
}  // namespace quarn::screenshot
