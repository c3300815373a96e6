// The screenshot body. The worker only waits; the capture itself runs where
// the start function puts it (the window shell's main thread), so the main
// thread is never blocked. A capture that completes after the wait has ended
// is dropped by the channel.
#include "quarn/screenshot/screenshot.h"

#include <cstdio>
#include <exception>

namespace quarn::screenshot {
namespace {

// Runs one capture from window choice to reply. Each call opens its own channel, gives the sender
// to the start function and blocks on the receiver, so captures running at once cannot mix
// results. Failures travel as error texts, and this function turns the two ways a wait can end
// empty into such texts.
CaptureResult outcome_result(WaitOutcome outcome) {
  if (auto* result = std::get_if<CaptureResult>(&outcome)) return std::move(*result);
  if (std::get<WaitFailure>(outcome) == WaitFailure::TimedOut)
    return tessel::fail("WebView2 snapshot timed out: timed out waiting on channel");
  // Shares the "timed out" prefix although this wait ended early; only the rest of the text tells
  // the two apart.
  return tessel::fail("WebView2 snapshot timed out: channel is empty and sending half is closed");
}

}  // namespace

CaptureResult snapshot_result(std::optional<std::vector<std::uint8_t>> png) {
  if (!png) return tessel::fail("CapturePreview callback error: the web view could not be rendered");
  if (png->empty()) return tessel::fail("CapturePreview produced an empty stream");
  return std::move(*png);
}

StartSnapshot runtime_snapshot(webshell::Runtime& runtime) {
  // The runtime is held by reference and must outlive the returned function.
  return [&runtime](const std::string& label, CaptureSender sender) -> tessel::Status {
    // The callback owns the sender, so destroying the callback uncalled ends the wait at once.
    runtime.snapshot_png(label, [sender = std::move(sender)](std::optional<std::vector<std::uint8_t>> png) {
      sender.send(snapshot_result(std::move(png)));
    });
    // Reports only that the request was passed on; a failed rendering arrives later through the
    // callback.
    return tessel::ok_status();
  };
}

CaptureResult capture_windows_webview_png(std::span<const WindowFocus> windows, const StartSnapshot& start,
                                          std::chrono::nanoseconds timeout) {
  const std::optional<std::string> label = choose_capture_window(windows);
  if (!label) return tessel::fail("No active webview window found");
  auto [sender, receiver] = CaptureChannel::make();
  // The sender is moved, not copied: a copy left here would keep the count above zero, and a
  // dropped capture would be noticed only at the time limit.
  if (tessel::Status started = start(*label, std::move(sender)); !started)
    return tessel::fail("with_webview failed: " + started.error());
  try {
    return outcome_result(receiver.wait(timeout));
  } catch (const std::exception& error) {
    return tessel::fail(std::string("WebView2 snapshot wait failed: ") + error.what());
  }
}

tessel::Result<webshell::Json> capture_screenshot(std::span<const WindowFocus> windows, const StartSnapshot& start,
                                                  std::chrono::nanoseconds timeout) {
  CaptureResult png = capture_windows_webview_png(windows, start, timeout);
  if (!png) {
    std::fprintf(stderr, "capture_windows_webview_png failed: %s\n", png.error().c_str());
    return std::move(png).take_error();
  }
  // The byte vector becomes an array of numbers, so the bytes 137, 80 read [137,80].
  return webshell::Json(*png);
}

}  // namespace quarn::screenshot
