// Grow-on-demand worker pool.
#include "webshell/task_pool.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace webshell {
TaskPool::TaskPool(std::size_t max_threads) : max_threads_(max_threads == 0 ? 1 : max_threads) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void TaskPool::spawn(std::function<void()> task) {
  std::lock_guard guard(lock_);
  queue_.push_back(std::move(task));
  // Each task claims an idle thread, else a new one; only at the limit does
  // it wait for a thread to finish.
  if (idle_ > 0) {
    --idle_;
    ++wakeups_;
    wake_.notify_one();
  } else if (threads_.size() < max_threads_) {
    threads_.emplace_back([this] { worker(); });
  }
}

void TaskPool::worker() {
  std::unique_lock guard(lock_);
  for (;;) {
    while (!queue_.empty()) {
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      guard.unlock();
      try {
        task();
      } catch (const std::exception& error) {
        std::fprintf(stderr, "worker task failed: %s\n", error.what());
      } catch (...) {
        std::fprintf(stderr, "worker task failed\n");
      }
      guard.lock();
    }
    if (stopping_) return;
    ++idle_;
    wake_.wait(guard, [this] { return stopping_ || wakeups_ > 0; });
    // A pool that stops still runs what was spawned before: the loop drains
    // the queue before the thread ends.
    if (wakeups_ > 0) --wakeups_;
  }
}

}  // namespace webshell
