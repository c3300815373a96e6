// Seeded hash of integer keys and key pairs for the planar kernel's look-up
// maps (the arrangement's and the planar triangle structure's). The seed only
// moves entries between buckets; no result ever depends on it, because the
// maps are looked up and never iterated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace tessel {

struct SeededHash {
  std::uint64_t seed = 0;

  static std::uint64_t mix(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }

  std::size_t operator()(std::uint64_t key) const { return static_cast<std::size_t>(mix(key ^ seed)); }

  std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& key) const {
    return static_cast<std::size_t>(mix(mix(key.first ^ seed) ^ key.second));
  }

  std::size_t operator()(const std::pair<std::int64_t, std::int64_t>& key) const {
    return (*this)(std::pair<std::uint64_t, std::uint64_t>(static_cast<std::uint64_t>(key.first),
                                                           static_cast<std::uint64_t>(key.second)));
  }
};

}  // namespace tessel
