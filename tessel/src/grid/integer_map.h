// A hash map from integer keys to integer values for the welding grid, the
// edge map and the analysis: open addressing with linear probing, hashed by
// the fixed SplitMix64 finaliser. It is only probed and filled, never
// iterated, so no result of the library depends on its slot order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace tessel {

// SplitMix64 finaliser of key + 0x9e3779b97f4a7c15, in wrapping arithmetic.
inline std::uint64_t splitmix64(std::uint64_t key) {
  std::uint64_t z = key + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

template <typename Key, typename Value>
class IntegerMap {
 public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  // Drops every entry and keeps the slots for reuse.
  void clear() {
    for (Slot& slot : slots_) slot.value = kFree;
    std::fill(filter_.begin(), filter_.end(), 0);
    size_ = 0;
  }

  std::optional<Value> find(Key key) const {
    const Value value = find_or_absent(key);
    if (value == kAbsent) return std::nullopt;
    return value;
  }

  // find for hot loops: the value, or kAbsent.
  static constexpr Value kAbsent = std::numeric_limits<Value>::max();
  Value find_or_absent(Key key) const {
    if (slots_.empty()) return kAbsent;
    const std::uint64_t hash = splitmix64(key);
    if (!may_hold(hash)) return kAbsent;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.value == kFree) return kAbsent;
      if (slot.key == key) return slot.value;
    }
  }

  // A hint that find(key) follows soon: starts loading its first slot.
  void prefetch(Key key) const {
    if (slots_.empty()) return;
    const std::uint64_t hash = splitmix64(key);
    if (may_hold(hash)) __builtin_prefetch(&slots_[hash & mask_]);
  }

  // Enters a key that the map does not hold yet. The largest value of the
  // type marks a free slot and cannot be stored.
  void insert(Key key, Value value) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    place(key, value);
    ++size_;
  }

 private:
  static constexpr Value kFree = std::numeric_limits<Value>::max();

  struct Slot {
    Key key{};
    Value value = kFree;
  };

  // A bit per hash, from the hash bits that the slot index does not use,
  // eight bits per slot: a clear bit proves a key absent without touching the
  // much larger slot array, which is what most lookups of the welding grid's
  // empty neighbour cells need.
  std::size_t filter_bit(std::uint64_t hash) const { return (hash >> 32) & (filter_.size() * 64 - 1); }
  bool may_hold(std::uint64_t hash) const {
    const std::size_t bit = filter_bit(hash);
    return (filter_[bit / 64] >> (bit % 64)) & 1;
  }

  void place(Key key, Value value) {
    const std::uint64_t hash = splitmix64(key);
    const std::size_t bit = filter_bit(hash);
    filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    std::size_t i = hash & mask_;
    while (slots_[i].value != kFree) i = (i + 1) & mask_;
    slots_[i] = Slot{key, value};
  }

  void grow() {
    std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    filter_.assign(slots_.size() / 8, 0);
    for (const Slot& slot : old)
      if (slot.value != kFree) place(slot.key, slot.value);
  }

  std::vector<Slot> slots_;
  std::vector<std::uint64_t> filter_;  // slots / 8 words
  std::size_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace tessel
