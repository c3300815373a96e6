// The radix sort of key-value pairs.
#include "structure/key_sort.h"

namespace tessel {

namespace {

constexpr unsigned kDigitBits = 11;
constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
constexpr std::size_t kBlock = std::size_t{1} << 16;

}  // namespace

void sort_by_key(std::vector<std::uint64_t>& pairs, unsigned key_bits) {
  const std::size_t n = pairs.size();
  if (n < 2) return;
  const std::size_t blocks = (n + kBlock - 1) / kBlock;
  std::vector<std::uint64_t> sorted(n);
  // counts[b * kDigits + d]: first the number of block b's pairs with digit
  // d, then where the first of them goes.
  std::vector<std::uint32_t> counts(blocks * kDigits);
  for (unsigned shift = 32; shift < 32 + key_bits; shift += kDigitBits) {
    const auto digit = [shift](std::uint64_t pair) { return (pair >> shift) & (kDigits - 1); };
    parallel_for_indexed(blocks, [&](std::size_t b) {
      std::uint32_t* count = &counts[b * kDigits];
      std::fill(count, count + kDigits, 0);
      for (std::size_t i = b * kBlock; i < std::min(n, (b + 1) * kBlock); ++i) ++count[digit(pairs[i])];
    });
    std::uint32_t sum = 0;
    for (std::size_t d = 0; d < kDigits; ++d) {
      for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint32_t count = counts[b * kDigits + d];
        counts[b * kDigits + d] = sum;
        sum += count;
      }
    }
    parallel_for_indexed(blocks, [&](std::size_t b) {
      std::uint32_t* next = &counts[b * kDigits];
      for (std::size_t i = b * kBlock; i < std::min(n, (b + 1) * kBlock); ++i) sorted[next[digit(pairs[i])]++] = pairs[i];
    });
    pairs.swap(sorted);
  }
}

}  // namespace tessel
