// Sorting key-value pairs by key on the pool, for the welding grid and the
// structure's per-vertex lists. A pair is one word, key << 32 | value; the
// sort is stable, so pairs made in value order come out sorted by key and
// then value, the same on any number of threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "parallel.h"

namespace tessel {

inline std::uint64_t key_value(std::uint32_t key, std::uint32_t value) { return std::uint64_t{key} << 32 | value; }
inline std::uint32_t key_of(std::uint64_t pair) { return static_cast<std::uint32_t>(pair >> 32); }
inline std::uint32_t value_of(std::uint64_t pair) { return static_cast<std::uint32_t>(pair); }

// Sorts pairs whose keys are below 2^key_bits: a least-significant-digit
// radix sort, each pass counting and scattering blocks of pairs at once.
void sort_by_key(std::vector<std::uint64_t>& pairs, unsigned key_bits);

// Where each of groups groups starts in pairs along which group_of does not
// fall, with one more entry after the last group: group g holds
// pairs[starts[g], starts[g + 1]), and pairs of group numbers past the last
// come after that.
template <typename GroupOf>
std::vector<std::uint32_t> group_starts(const std::vector<std::uint64_t>& pairs, std::size_t groups,
                                        GroupOf&& group_of) {
  std::vector<std::uint32_t> starts(groups + 1, 0);
  const std::size_t n = pairs.size();
  const auto group = [&](std::size_t i) { return std::min<std::size_t>(group_of(pairs[i]), groups); };
  // Position i starts the groups after the one of pair i - 1, up to its own.
  parallel_for_indexed(n + 1, [&](std::size_t i) {
    const std::size_t from = i == 0 ? 0 : group(i - 1) + 1;
    const std::size_t to = i == n ? groups : group(i);
    for (std::size_t g = from; g <= to; ++g) starts[g] = static_cast<std::uint32_t>(i);
  });
  return starts;
}

}  // namespace tessel
