// A polygon path: one closed loop of points with its box and an edge grid,
// one bitset of edge numbers per x slab (`columns`) and per y slab (`rows`).
// Edge e runs from point e to point (e + 1) mod n. The grid answers one
// question, which edges may meet a given segment, and is built once: where
// points change, a new path is built.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geom2d/bitset.h"
#include "geom2d/point2.h"

namespace tessel {

struct PolygonPath {
  std::vector<Point2> points;
  Point2 min;  // box of the points, NaN coordinates passed over; (0, 0) when empty
  Point2 max;
  Point2 extent;
  std::uint64_t cells;  // floor(sqrt(n)) + 1 slabs per axis
  std::vector<Bitset> columns;
  std::vector<Bitset> rows;
};

// Takes the points over and builds the box and the edge grid.
PolygonPath build_polygon_path(std::vector<Point2> points);

// The edges whose slab ranges overlap the segment p-q's on both axes, in
// ascending order: a superset of the edges that meet the segment.
std::vector<std::uint64_t> path_edge_candidates(const PolygonPath& path, Point2 p, Point2 q);

struct EdgeCrossing {
  std::uint64_t edge;
  double s;  // position of the meeting point along p -> q
};

// The lowest-numbered edge that meets the segment p-q (ends included),
// leaving out edge e, which the segment stands for, and its two neighbours;
// parallel edges (|cross| <= 1e-20) never meet.
std::optional<EdgeCrossing> find_edge_crossing(const PolygonPath& path, Point2 p, Point2 q, std::uint64_t e);
std::optional<std::uint64_t> find_crossing_edge(const PolygonPath& path, Point2 p, Point2 q, std::uint64_t e);

}  // namespace tessel
