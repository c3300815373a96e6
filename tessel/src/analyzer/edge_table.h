// The edge map of a structure in flat form, for the analyses that walk it
// whole: the same entries as build_edge_map (one per undirected welded edge
// of a live, non-collapsed triangle, keys in order of first appearance, each
// list in ascending triangle order), but the lists lie back to back in one
// array, and each triangle's three entries are remembered, so building it
// allocates a few arrays instead of one list per edge, and walking from a
// triangle to its edges needs no lookup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "grid/integer_map.h"
#include "structure/mesh_structure.h"

namespace tessel {

class EdgeTable {
 public:
  static constexpr std::uint32_t kNoEdge = std::numeric_limits<std::uint32_t>::max();

  explicit EdgeTable(const MeshStructure& s);

  std::size_t size() const { return keys_.size(); }
  std::uint64_t key(std::size_t e) const { return keys_[e]; }
  std::span<const std::uint32_t> triangles(std::size_t e) const {
    return {triangles_.data() + offsets_[e], offsets_[e + 1] - offsets_[e]};
  }
  // The entry of edge k (0, 1, 2: corners k to k + 1) of triangle t; kNoEdge
  // for a removed or collapsed triangle.
  std::uint32_t edge_of(std::uint32_t t, int k) const { return triangle_edges_[3 * std::size_t{t} + k]; }

 private:
  std::vector<std::uint64_t> keys_;
  std::vector<std::size_t> offsets_;  // size() + 1 entries
  std::vector<std::uint32_t> triangles_;
  std::vector<std::uint32_t> triangle_edges_;  // 3 per triangle
};

}  // namespace tessel
