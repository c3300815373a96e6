// The blocking worker pool of the window shell: every task runs on a thread
// of its own from the moment it is spawned, so a long task (a mesh request,
// a clipboard write, a screenshot wait) never delays another one nor the
// main thread. Threads that finished wait for the next task.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace webshell {

class TaskPool {
 public:
  // More tasks than `max_threads` at once wait in arrival order.
  explicit TaskPool(std::size_t max_threads = 64);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Runs the task on a pool thread. A task that throws ends only itself;
  // its failure is written to standard error.
  void spawn(std::function<void()> task);

 private:
  void worker();

  std::size_t max_threads_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;     // waiting threads not yet claimed by a task
  std::size_t wakeups_ = 0;  // claims not yet taken up by a waiting thread
  bool stopping_ = false;
};

}  // namespace webshell
