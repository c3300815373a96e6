// T-junction passes after ear clipping: a triangle with outline vertices on
// one of its edges is replaced by a fan from the opposite corner through them,
// so that those vertices become corners of the triangles beside them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geom2d/point2.h"

namespace tessel {

// The outline's vertex numbers sorted stably by ascending x (a NaN x sorts
// after every number), with those x beside them for binary search.
struct SortedXIndex {
  std::vector<std::uint64_t> order;
  std::vector<double> xs;

  // The first position whose x is not less than `x`; the size when none.
  std::size_t lower_bound(double x) const;
};
SortedXIndex make_sorted_x_index(std::span<const Point2> outline);

struct TJunctionPass {
  std::vector<std::uint64_t> triangles;
  bool split;  // whether any triangle was split
};

// One pass over the triangle list (indices into `outline`); each triangle is
// split on at most one edge, the one holding the most outline vertices.
TJunctionPass split_t_junctions(std::span<const Point2> outline, std::span<const std::uint64_t> triangles,
                                const SortedXIndex& index, double merge_tol, double edge_eps);

}  // namespace tessel
