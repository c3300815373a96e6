// The data-parallel interface: every index once, results in index order.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "parallel.h"

namespace tessel {
namespace {

TEST(ParallelTest, MapKeepsIndexOrder) {
  // The factor is widened before multiplying, since 99999 squared is 9999800001 and does not fit
  // in 32 bits.
  const auto squares = parallel_map_indexed(100000, [](std::size_t i) { return std::uint64_t{i} * i; });
  ASSERT_EQ(squares.size(), 100000u);
  for (std::size_t i = 0; i < squares.size(); ++i) ASSERT_EQ(squares[i], std::uint64_t{i} * i);

  const auto texts = parallel_map_indexed(1000, [](std::size_t i) { return std::to_string(i); });
  EXPECT_EQ(texts[999], "999");
  EXPECT_TRUE(parallel_map_indexed(0, [](std::size_t i) { return i; }).empty());
}

TEST(ParallelTest, ForVisitsEveryIndexOnce) {
  std::vector<std::atomic<int>> visits(50000);
  // Atomic counters make an index that is visited twice show up as 2 even when two threads hit it
  // together. Relaxed order is enough because only the totals are read, after the call returns.
  parallel_for_indexed(visits.size(), [&](std::size_t i) { visits[i].fetch_add(1, std::memory_order_relaxed); });
  for (const auto& v : visits) ASSERT_EQ(v.load(), 1);
}

}  // namespace
}  // namespace tessel
