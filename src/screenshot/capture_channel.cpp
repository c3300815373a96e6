// The capture channel: one lock-guarded slot, a count of live senders and a
// condition variable that wakes the waiting end.
#include "quarn/screenshot/capture_channel.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace quarn::screenshot {

// Passes at most one result between threads through a state that both ends share by shared_ptr.
// Everything in it is read and changed under the lock. The wait ends on a result, on the sender
// count falling to zero, or on the time limit.
struct CaptureState {
  std::mutex lock;
  std::condition_variable changed;
  std::optional<CaptureResult> result;
  int senders = 0;
  bool receiving = true;
};

CaptureSender::CaptureSender(std::shared_ptr<CaptureState> state) : state_(std::move(state)) {
  std::lock_guard guard(state_->lock);
  ++state_->senders;
}

// Goes through the counting constructor, so a copy raises the count; a move does not.
CaptureSender::CaptureSender(const CaptureSender& other) : CaptureSender(other.state_) {}

CaptureSender::~CaptureSender() {
  // A moved-from sender has no state and is not counted.
  if (!state_) return;
  std::lock_guard guard(state_->lock);
  // The guard unlocks before the member state_ is released, so the mutex outlives its use.
  if (--state_->senders == 0) state_->changed.notify_all();
}

void CaptureSender::send(CaptureResult result) const {
  std::lock_guard guard(state_->lock);
  if (!state_->receiving || state_->result) return;
  state_->result.emplace(std::move(result));
  state_->changed.notify_all();
}

CaptureReceiver::CaptureReceiver(std::shared_ptr<CaptureState> state) : state_(std::move(state)) {}

CaptureReceiver::~CaptureReceiver() {
  if (!state_) return;
  std::lock_guard guard(state_->lock);
  state_->receiving = false;
  state_->result.reset();
}

WaitOutcome CaptureReceiver::wait(std::chrono::nanoseconds timeout) {
  std::unique_lock guard(state_->lock);
  const bool ready = state_->changed.wait_for(guard, timeout, [this] { return state_->result || state_->senders == 0; });
  // The result is looked at first, so one sent just before the last sender went is still
  // delivered.
  if (state_->result) return std::move(*state_->result);
  return ready ? WaitFailure::Disconnected : WaitFailure::TimedOut;
}

std::pair<CaptureSender, CaptureReceiver> CaptureChannel::make() {
  auto state = std::make_shared<CaptureState>();
  return {CaptureSender(state), CaptureReceiver(state)};
}

}  // namespace quarn::screenshot
