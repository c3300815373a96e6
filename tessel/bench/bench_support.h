// What every benchmark prints beside its times: the process's peak resident
// memory.
#pragma once

#include <sys/resource.h>

namespace tessel::bench {

// The peak resident memory of this process so far, in MiB.
inline double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace tessel::bench
