// How long the main loop of the test build goes without turning: a timer on
// the main loop is due every millisecond, and a tick that comes late shows
// that the loop was busy for that long (or, on a loaded machine, waited for a
// processor). The main thread's processor time is read beside the delays.
// The window benchmark reads both around a page's call to learn how long the
// call held the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace quarn::test_build {

struct MainLoopReading {
  double longest_ms = 0;  // the longest single delay of a tick
  double blocked_ms = 0;  // the sum of the delays longer than 2 ms
  double main_cpu_ms = 0;  // processor time the main thread used
  std::uint64_t ticks = 0;
  double peak_rss_mb = 0;  // the process's peak resident memory so far
};

// Used on the main thread only: started once, read by the test commands.
class MainLoopProbe {
 public:
  void start();
  // The delays since the last reading (or the start); starts a new reading.
  MainLoopReading take();

 private:
  void tick();

  std::optional<std::chrono::steady_clock::time_point> last_;
  double cpu_at_reading_ms_ = 0;
  MainLoopReading current_;
};

}  // namespace quarn::test_build
