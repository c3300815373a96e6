// The worker pool runs every task at once, however long the others take.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "webshell/task_pool.h"

namespace webshell {
namespace {

TEST(TaskPool, TasksRunSideBySideAndAFailingTaskEndsOnlyItself) {
  std::mutex lock;
  std::condition_variable changed;
  int started = 0;
  int finished = 0;
  std::atomic<bool> after{false};
  {
    TaskPool pool;
    // Each task waits until all of them have started: they only finish when
    // they run at the same time.
    for (int i = 0; i < 6; ++i) {
      pool.spawn([&] {
        std::unique_lock guard(lock);
        ++started;
        changed.notify_all();
        changed.wait_for(guard, std::chrono::seconds(10), [&] { return started == 6; });
        if (started == 6) ++finished;
      });
    }
    pool.spawn([] { throw std::runtime_error("boom"); });
    pool.spawn([&] { after = true; });
    std::unique_lock guard(lock);
    EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return finished == 6; }));
  }
  EXPECT_EQ(finished, 6);
  EXPECT_TRUE(after) << "the pool goes on after a task failed";
}

TEST(TaskPool, AtItsLimitTasksWaitTheirTurn) {
  std::atomic<int> done{0};
  {
    TaskPool pool(2);
    for (int i = 0; i < 20; ++i) pool.spawn([&] { ++done; });
  }
  EXPECT_EQ(done, 20);
}

}  // namespace
}  // namespace webshell
