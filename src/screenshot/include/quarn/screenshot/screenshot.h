// The body of the capture_screenshot command: the window chosen, its web
// view asked for a PNG on the main thread, the result awaited on the calling
// worker for at most 10 seconds, the answer a JSON array of byte values.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quarn/screenshot/capture_channel.h"
#include "quarn/screenshot/capture_window.h"
#include "tessel/result.h"
#include "webshell/json.h"
#include "webshell/runtime.h"

namespace quarn::screenshot {

inline constexpr std::chrono::nanoseconds kCaptureTimeout = std::chrono::seconds(10);

// Starts the capture of one window's web view and returns at once; the
// result goes to the sender later, from any thread, or the sender is dropped
// unused. Fails only when the capture cannot be queued.
using StartSnapshot = std::function<tessel::Status(const std::string& label, CaptureSender sender)>;

// The capture result for what the window shell's snapshot delivered:
// nothing is a failed capture, no bytes an empty one.
CaptureResult snapshot_result(std::optional<std::vector<std::uint8_t>> png);

// Captures through the window shell's web-view snapshot.
StartSnapshot runtime_snapshot(webshell::Runtime& runtime);

// Chooses the window among `windows`, starts its capture and waits for the
// result on the calling thread. Error texts: "No active webview window
// found", "with_webview failed: ...", "WebView2 snapshot timed out: ...",
// "WebView2 snapshot wait failed: ...", or the capture's own.
CaptureResult capture_windows_webview_png(std::span<const WindowFocus> windows, const StartSnapshot& start,
                                          std::chrono::nanoseconds timeout = kCaptureTimeout);

// The command body, run on a worker thread, never the main thread: the PNG's
// bytes as a JSON array of numbers, or the error text, which is also written
// to standard error as "capture_windows_webview_png failed: " + text.
tessel::Result<webshell::Json> capture_screenshot(std::span<const WindowFocus> windows, const StartSnapshot& start,
                                                  std::chrono::nanoseconds timeout = kCaptureTimeout);

}  // namespace quarn::screenshot
