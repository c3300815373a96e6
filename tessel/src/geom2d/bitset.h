// A fixed-size set of item numbers 0 .. n-1 held in 64-bit words, merged word
// by word and listed in ascending order (lowest word, then lowest bit, first).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace tessel {

class Bitset {
 public:
  // All clear; ceil(max(n, 1) / 64) words.
  explicit Bitset(std::uint64_t n) : words_((std::max<std::uint64_t>(n, 1) + 63) / 64, 0) {}

  void set(std::uint64_t item) { words_[item / 64] |= std::uint64_t{1} << (item % 64); }
  void reset(std::uint64_t item) { words_[item / 64] &= ~(std::uint64_t{1} << (item % 64)); }
  bool test(std::uint64_t item) const { return (words_[item / 64] >> (item % 64)) & 1; }
  void clear() { std::fill(words_.begin(), words_.end(), 0); }

  // Word-by-word OR and AND over the words both sets have.
  void unite(const Bitset& other) {
    const std::size_t count = std::min(words_.size(), other.words_.size());
    for (std::size_t w = 0; w < count; ++w) words_[w] |= other.words_[w];
  }
  void intersect(const Bitset& other) {
    const std::size_t count = std::min(words_.size(), other.words_.size());
    for (std::size_t w = 0; w < count; ++w) words_[w] &= other.words_[w];
  }

  // Word w: items 64 w .. 64 w + 63, lowest bit first.
  std::uint64_t word(std::size_t w) const { return words_[w]; }

  // Appends the items of `bits`, taken as word w, in ascending order.
  static void list_word(std::size_t w, std::uint64_t bits, std::vector<std::uint64_t>& out) {
    for (; bits != 0; bits &= bits - 1) {
      out.push_back(w * 64 + static_cast<std::uint64_t>(std::countr_zero(bits)));
    }
  }

  // Replaces out with the set items in ascending order.
  void list(std::vector<std::uint64_t>& out) const {
    out.clear();
    for (std::size_t w = 0; w < words_.size(); ++w) list_word(w, words_[w], out);
  }

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace tessel
