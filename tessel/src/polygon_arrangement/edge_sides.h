// The side stage of an arrangement: every odd sub-edge learns the membership
// flags on its two sides by casting a probe ray into its left side and
// counting the odd sub-edges it crosses; where a predicate differs across the
// sub-edge, the sub-edge joins that predicate's boundary list.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "geom2d/point2.h"
#include "polygon_arrangement/arrangement_edges.h"
#include "polygon_arrangement/face_predicates.h"
#include "polygon_arrangement/region_loops.h"

namespace tessel {

// A probe: where along the sub-edge (fraction from low to high) the ray
// leaves, and by how much (radians) it is turned from the sub-edge's normal.
struct EdgeProbe {
  double position;
  double angle;
};

inline constexpr std::array<EdgeProbe, 9> EDGE_PROBES{{
    {0.5, 0.0},
    {0.5, 0.41},
    {0.29, -0.53},
    {0.71, 0.97},
    {0.13, -1.13},
    {0.87, 1.31},
    {0.37, -1.47},
    {0.61, 0.23},
    {0.19, -0.79},
}};

// One boundary list per predicate, each with its region on the left of every
// edge, and the sub-edges whose sides no probe could decide.
struct EdgeSides {
  std::vector<std::vector<DirectedEdge>> boundaries;
  std::vector<SubEdge> unresolved;
};

EdgeSides classify_edge_sides(const OddSubEdges& odd, std::span<const Point2> points, double tolerance,
                              std::uint64_t group_count, std::span<const RegionPredicate> predicates);

}  // namespace tessel
