// The T-junction search of structure refinement: for every edge of every live
// triangle, the vertices that lie inside the edge. A uniform grid over the
// vertex positions limits each edge to the vertices near it; the result is the
// same as testing every vertex against every edge, in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "geom2d/point2.h"
#include "mesh_structure2d/structure2d.h"

namespace tessel {

// Vertex r lies inside the edge from vertex `start` to vertex `end`.
struct SplitCandidate {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t vertex = 0;
  friend bool operator==(const SplitCandidate&, const SplitCandidate&) = default;
};

// Vertex indices bucketed by position. Vertices never move during refinement,
// so one grid serves all passes of a call.
class PlaneVertexGrid {
 public:
  explicit PlaneVertexGrid(const MeshStructure2d& structure);

  // Ascending indices of every vertex that may lie within `reach` of the
  // segment a-b: all vertices near its box, plus those with a non-finite
  // position; every vertex when a or b is not finite.
  void collect_near(Point2 a, Point2 b, double reach, std::vector<std::uint64_t>& out) const;

  // The rounding slack to add to a reach: enough that a vertex outside the
  // grown box can never pass the edge test.
  double slack() const { return slack_; }

 private:
  std::uint64_t column_of(double x) const;
  std::uint64_t row_of(double y) const;

  std::uint64_t vertex_count_ = 0;
  std::uint64_t cells_ = 1;
  Point2 min_{0, 0};
  double inv_width_ = 0;
  double inv_height_ = 0;
  double slack_ = 0;
  // Vertices of cell (column, row) are ids[start[row * cells + column] .. start[... + 1]), ascending.
  std::vector<std::uint64_t> start_;
  std::vector<std::uint64_t> ids_;
  std::vector<std::uint64_t> unplaced_;
};

// Every (a, b, r) with (a, b) an edge of a live triangle in slot order and edge
// order, and r, in index order and not a corner of that triangle, within t of
// the edge's line and projecting more than t from both of its ends.
std::vector<SplitCandidate> collect_split_candidates(const MeshStructure2d& structure, const PlaneVertexGrid& grid,
                                                     double t);

}  // namespace tessel
