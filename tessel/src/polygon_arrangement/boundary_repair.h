// The repair stage of an arrangement: a boundary list whose vertices do not
// balance (edges leaving minus edges arriving) is closed, first along paths of
// undecided sub-edges, then by direct edges between unbalanced vertices that
// lie within four tolerances of each other.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geom2d/point2.h"
#include "polygon_arrangement/arrangement_edges.h"
#include "polygon_arrangement/region_loops.h"
#include "seeded_hash.h"

namespace tessel {

// Per point id, the number of edges leaving minus the number arriving, listed
// in the order in which the vertices were first met.
class VertexBalance {
 public:
  explicit VertexBalance(std::uint64_t hash_seed) : index_(0, SeededHash{hash_seed}) {}

  const std::vector<std::pair<std::uint64_t, std::int64_t>>& entries() const { return entries_; }
  std::int64_t balance_of(std::uint64_t vertex) const;

  friend void add_balance(VertexBalance& balance, std::uint64_t vertex, std::int64_t amount);

 private:
  std::vector<std::pair<std::uint64_t, std::int64_t>> entries_;
  std::unordered_map<std::uint64_t, std::uint64_t, SeededHash> index_;
};

void add_balance(VertexBalance& balance, std::uint64_t vertex, std::int64_t amount);

// Closes the open ends of one boundary list, appending edges to it. False when
// a vertex with surplus arriving edges finds no partner.
bool repair_boundary(std::vector<DirectedEdge>& boundary, std::span<const SubEdge> unresolved,
                     std::span<const Point2> points, double tolerance, std::uint64_t hash_seed);

}  // namespace tessel
