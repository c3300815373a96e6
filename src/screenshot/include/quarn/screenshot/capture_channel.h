// The channel that carries one screenshot's result from the main thread,
// where the web view renders it, to the worker that waits for it. Senders
// may be copied; when the last copy goes without sending, the waiting end
// learns at once that nothing will come.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

#include "tessel/result.h"

namespace quarn::screenshot {

// The PNG bytes of a capture, or its error text.
using CaptureResult = tessel::Result<std::vector<std::uint8_t>>;

enum class WaitFailure { TimedOut, Disconnected };

// A result received, or why none was.
using WaitOutcome = std::variant<CaptureResult, WaitFailure>;

class CaptureChannel;
struct CaptureState;

class CaptureSender {
 public:
  CaptureSender(const CaptureSender& other);
  CaptureSender& operator=(const CaptureSender&) = delete;
  CaptureSender(CaptureSender&& other) noexcept = default;
  CaptureSender& operator=(CaptureSender&&) = delete;
  ~CaptureSender();

  // Hands over a result; only the first one counts, and one sent after the
  // waiting end has gone is dropped.
  void send(CaptureResult result) const;

 private:
  friend class CaptureChannel;
  explicit CaptureSender(std::shared_ptr<CaptureState> state);
  std::shared_ptr<CaptureState> state_;
};

class CaptureReceiver {
 public:
  CaptureReceiver(CaptureReceiver&&) noexcept = default;
  CaptureReceiver& operator=(CaptureReceiver&&) = delete;
  ~CaptureReceiver();

  // Waits for the first result, at most `timeout`; a channel whose senders
  // are all gone ends the wait at once.
  WaitOutcome wait(std::chrono::nanoseconds timeout);

 private:
  friend class CaptureChannel;
  explicit CaptureReceiver(std::shared_ptr<CaptureState> state);
  std::shared_ptr<CaptureState> state_;
};

class CaptureChannel {
 public:
  // A new channel for one request: its one sender and its receiver.
  static std::pair<CaptureSender, CaptureReceiver> make();
};

}  // namespace quarn::screenshot
