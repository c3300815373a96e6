// The main-loop probe on a GLib timer of high priority.
#include "main_loop_probe.h"

#include <glib.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>

namespace quarn::test_build {
namespace {

// Measures how late a repeating timer fires on the main loop. Each tick compares the time since
// the previous tick with the interval and adds the excess to the current reading; take hands that
// reading out and begins the next. Processor time is counted per calling thread, so start and take
// must run on the same thread.
constexpr std::chrono::milliseconds kInterval(1);
constexpr double kBlockedFromMs = 2.0;

// Processor time of the calling thread.
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double peak_rss_mb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

void MainLoopProbe::start() {
  cpu_at_reading_ms_ = thread_cpu_ms();
  // The timer keeps a bare pointer to the probe and repeats without end, so the probe must outlive
  // the loop.
  g_timeout_add_full(
      G_PRIORITY_HIGH, static_cast<guint>(kInterval.count()),
      [](gpointer data) -> gboolean {
        static_cast<MainLoopProbe*>(data)->tick();
        return G_SOURCE_CONTINUE;
      },
      this, nullptr);
}

void MainLoopProbe::tick() {
  const auto now = std::chrono::steady_clock::now();
  if (last_) {
    // Ticks 5 ms apart are 4 ms late, which counts in both figures; a delay of 1.5 ms can only
    // raise the longest.
    const double late = std::chrono::duration<double, std::milli>(now - *last_ - kInterval).count();
    current_.longest_ms = std::max(current_.longest_ms, late);
    if (late > kBlockedFromMs) current_.blocked_ms += late;
  }
  ++current_.ticks;
  last_ = now;
}

MainLoopReading MainLoopProbe::take() {
  MainLoopReading reading = current_;
  const double cpu = thread_cpu_ms();
  reading.main_cpu_ms = cpu - cpu_at_reading_ms_;
  cpu_at_reading_ms_ = cpu;
  reading.peak_rss_mb = peak_rss_mb();
  // last_ is kept, so a delay that spans two readings counts in the later one.
  current_ = {};
  return reading;
}

}  // namespace quarn::test_build
