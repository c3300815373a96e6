// The slab rule shared by the vertex grid of the ear clipper and the edge grid
// of polygon paths: a coordinate falls into one of `cells` equal slabs of its
// axis. The float-to-integer step saturates explicitly, so a coordinate that
// is not a number or lies far outside the box still gives a valid slab (a
// plain cast would be undefined in C++ and traps in WebAssembly).
#pragma once

#include <cmath>
#include <cstdint>

namespace tessel {

// floor((value - min) * cells / extent), clamped to [0, cells - 1]; 0 when
// the result is not a number. The caller ensures cells >= 1.
inline std::uint64_t slab_index(double value, double min, double extent, std::uint64_t cells) {
  const double slab = std::floor((value - min) * static_cast<double>(cells) / extent);
  if (!(slab > 0.0)) return 0;
  const std::uint64_t last = cells - 1;
  if (slab >= static_cast<double>(last)) return last;
  return static_cast<std::uint64_t>(slab);
}

// floor(sqrt(n)) + 1 slabs per axis for n items.
inline std::uint64_t slab_count(std::uint64_t n) {
  return static_cast<std::uint64_t>(std::floor(std::sqrt(static_cast<double>(n)))) + 1;
}

}  // namespace tessel
