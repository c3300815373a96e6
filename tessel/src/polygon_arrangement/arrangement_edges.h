// The segment stage of an arrangement: input loops become edges between merged
// points, edges are cut at their crossings and at vertices lying on them, and
// the pieces become sub-edges with per-group use counts and parity flags.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geom2d/point2.h"
#include "polygon_arrangement/point_merger.h"

namespace tessel {

// A point of the arrangement lying inside an edge: t strictly between 0 (at
// from) and 1 (at to).
struct EdgeSplit {
  double t = 0;
  std::uint64_t point = 0;
};

// One edge of an input loop, from and to in loop order (never equal).
struct ArrangementEdge {
  std::vector<EdgeSplit> splits;
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  std::uint64_t group = 0;
};

// A piece of the arrangement, unique per unordered pair of point ids.
struct SubEdge {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};

// All sub-edges in creation order and their use counts: counts[k * group_count + g]
// is how often group g's edges cover sub-edge k.
struct SubEdgeTable {
  std::vector<SubEdge> sub_edges;
  std::vector<std::uint32_t> counts;
  std::uint64_t group_count = 0;
};

// The sub-edges used an odd number of times by at least one group, in sub-edge
// order. Their parity flags are bit words: flag g of odd sub-edge k is bit
// g % 64 of parity[k * words_per_edge + g / 64].
struct OddSubEdges {
  std::vector<SubEdge> edges;
  std::vector<std::uint64_t> parity;
  std::uint64_t words_per_edge = 1;

  std::span<const std::uint64_t> parity_of(std::uint64_t k) const {
    return std::span<const std::uint64_t>(parity).subspan(k * words_per_edge, words_per_edge);
  }
};

// Loops of every group, in order, as edges between merged points. Consecutive
// repeats collapse and closing repeats are dropped; a loop of fewer than two
// distinct ids gives nothing.
std::vector<ArrangementEdge> loops_to_edges(std::span<const std::span<const std::vector<Point2>>> groups,
                                            PointMerger& merger);

// Appends (t, id) to the edge's splits when the point lies strictly inside the
// edge and within `tolerance` of it.
void add_split_if_on_edge(ArrangementEdge& edge, std::uint64_t id, std::span<const Point2> points,
                          double tolerance);

// Tests every pair of edges, in edge order, and records the vertices lying on
// each other and the crossing points as splits; crossing points are merged.
void split_edges(std::vector<ArrangementEdge>& edges, PointMerger& merger);

// Cuts every edge at its splits (sorted stably by t) into sub-edges and counts
// each piece for the edge's group.
SubEdgeTable build_sub_edges(std::vector<ArrangementEdge>& edges, std::uint64_t group_count,
                             std::uint64_t hash_seed);

// The parity step: the sub-edges with at least one odd count.
OddSubEdges odd_sub_edges(const SubEdgeTable& table);

}  // namespace tessel
