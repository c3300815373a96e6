// The undirected welded edges of a structure's live triangles, and the
// insertion-ordered multimap that holds them (the analysis fills such maps
// with keys of its own). Readers walk keys and lists side by side, so every
// use sees the keys in order of first insertion.
#pragma once

#include <cstdint>
#include <vector>

#include "grid/integer_map.h"
#include "structure/mesh_structure.h"

namespace tessel {

struct EdgeMap {
  std::vector<std::uint64_t> keys;  // distinct keys in order of first insertion
  std::vector<std::vector<std::uint32_t>> lists;  // parallel to keys, values in appending order
  IntegerMap<std::uint64_t, std::uint64_t> index;  // key -> position in keys
};

inline constexpr unsigned kEdgeKeyShift = 27;

// The key of the undirected welded edge (a, b), a != b.
inline std::uint64_t edge_key(std::uint32_t a, std::uint32_t b) {
  const std::uint64_t lo = a < b ? a : b, hi = a < b ? b : a;
  return (lo << kEdgeKeyShift) + hi;
}
inline std::uint32_t edge_key_low(std::uint64_t key) { return static_cast<std::uint32_t>(key >> kEdgeKeyShift); }
inline std::uint32_t edge_key_high(std::uint64_t key) {
  return static_cast<std::uint32_t>(key & ((std::uint64_t{1} << kEdgeKeyShift) - 1));
}

void edge_map_append(EdgeMap& map, std::uint64_t key, std::uint32_t value);

// Every undirected welded edge of the live, non-collapsed triangles, in order
// of first appearance, each with its triangles in increasing id order. A list
// of one is a boundary edge, of two an interior edge, of more non-manifold.
EdgeMap build_edge_map(const MeshStructure& s);

}  // namespace tessel
