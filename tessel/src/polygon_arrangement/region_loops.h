// Boundary edges of one region and the walk that joins them into closed loops,
// taking the sharpest left turn at every vertex.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geom2d/point2.h"

namespace tessel {

// One edge of a region's boundary list, as ids into the merged points of an
// arrangement. The region lies on its left, seen from `from` towards `to`.
struct DirectedEdge {
  std::uint64_t from = 0;
  std::uint64_t to = 0;
  friend bool operator==(const DirectedEdge&, const DirectedEdge&) = default;
};

// The closed loops traced through `edges`, in the order of their start edges;
// each loop starts at its start edge's from point and has at least three
// points. Outer boundaries come out counter-clockwise, holes clockwise.
// Every from and to must be a valid index into `points`.
std::vector<std::vector<Point2>> trace_region_loops(std::span<const DirectedEdge> edges,
                                                    std::span<const Point2> points);

}  // namespace tessel
