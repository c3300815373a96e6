// The radix sort of key-value pairs.
#include "structure/key_sort.h"

namespace tessel {

namespace {

// Each pass sorts by a digit of at most this many key bits; the key bits
// are shared out evenly over the fewest passes, so that small keys get
// small count tables.
constexpr unsigned kMaxDigitBits = 11;
// Pairs per block of the counting and scattering tasks.
constexpr std::size_t kSortBlock = std::size_t{1} << 14;

}  // namespace

void sort_by_key(std::vector<std::uint64_t>& pairs, unsigned key_bits) {
  const std::size_t n = pairs.size();
  const unsigned passes = (key_bits + kMaxDigitBits - 1) / kMaxDigitBits;
  if (n < 2 || passes == 0) return;
  const unsigned digit_bits = (key_bits + passes - 1) / passes;
  const std::size_t digits = std::size_t{1} << digit_bits;
  const std::size_t blocks = (n + kSortBlock - 1) / kSortBlock;
  std::vector<std::uint64_t> sorted(n);
  // counts[b * digits + d]: first the number of block b's pairs with digit
  // d, then where the first of them goes.
  std::vector<std::uint32_t> counts(blocks * digits);
  for (unsigned pass = 0; pass < passes; ++pass) {
    const unsigned shift = 32 + pass * digit_bits;
    const auto digit = [shift, digits](std::uint64_t pair) { return (pair >> shift) & (digits - 1); };
    parallel_for_indexed(blocks, [&](std::size_t b) {
      std::uint32_t* count = &counts[b * digits];
      std::fill(count, count + digits, 0);
      for (std::size_t i = b * kSortBlock; i < std::min(n, (b + 1) * kSortBlock); ++i) ++count[digit(pairs[i])];
    });
    std::uint32_t sum = 0;
    for (std::size_t d = 0; d < digits; ++d) {
      for (std::size_t b = 0; b < blocks; ++b) {
        const std::uint32_t count = counts[b * digits + d];
        counts[b * digits + d] = sum;
        sum += count;
      }
    }
    parallel_for_indexed(blocks, [&](std::size_t b) {
      std::uint32_t* next = &counts[b * digits];
      for (std::size_t i = b * kSortBlock; i < std::min(n, (b + 1) * kSortBlock); ++i) sorted[next[digit(pairs[i])]++] = pairs[i];
    });
    pairs.swap(sorted);
  }
}

}  // namespace tessel
