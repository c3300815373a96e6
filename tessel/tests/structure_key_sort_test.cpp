// The radix sort of key-value pairs and the group starts read from its
// result.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "structure/key_sort.h"

namespace tessel {
namespace {

TEST(StructureKeySortTest, SortsByKeyAndKeepsTheOrderOfEqualKeys) {
  struct Case {
    std::size_t count;
    unsigned key_bits;
  };
  // One digit, two and three, and more pairs than one block holds.
  const Case cases[] = {{0, 5}, {1, 5}, {100, 5}, {5000, 17}, {200000, 31}, {200000, 3}};
  std::mt19937 random(5);
  for (const Case& c : cases) {
    std::uniform_int_distribution<std::uint32_t> key(0, (std::uint32_t{1} << c.key_bits) - 1);
    std::vector<std::uint64_t> pairs;
    for (std::uint32_t v = 0; v < c.count; ++v) pairs.push_back(key_value(key(random), v));
    std::vector<std::uint64_t> expected = pairs;
    std::stable_sort(expected.begin(), expected.end(),
                     [](std::uint64_t a, std::uint64_t b) { return key_of(a) < key_of(b); });
    sort_by_key(pairs, c.key_bits);
    EXPECT_EQ(pairs, expected) << c.count << " pairs of " << c.key_bits << " key bits";
  }
}

TEST(StructureKeySortTest, GroupStartsCoverEmptyGroupsAndKeysPastTheLast) {
  // Keys 1, 1, 3 and two of key 5, which is past the four groups asked for.
  const std::vector<std::uint64_t> pairs = {key_value(1, 0), key_value(1, 1), key_value(3, 2), key_value(5, 3),
                                            key_value(5, 4)};
  const auto key = [](std::uint64_t pair) { return key_of(pair); };
  EXPECT_EQ(group_starts(pairs, 4, key), (std::vector<std::uint32_t>{0, 0, 2, 2, 3}));
  EXPECT_EQ(group_starts(pairs, 6, key), (std::vector<std::uint32_t>{0, 0, 2, 2, 3, 3, 5}));
  EXPECT_EQ(group_starts({}, 2, key), (std::vector<std::uint32_t>{0, 0, 0}));
}

}  // namespace
}  // namespace tessel
