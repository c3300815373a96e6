// The arrangement's road: scale and tolerance, merged points and edges,
// splits and sub-edges, parity, probe rays, repair of open ends, loop tracing.
#include "polygon_arrangement/polygon_arrangement.h"

#include <cmath>
#include <limits>

#include "polygon_arrangement/arrangement_edges.h"
#include "polygon_arrangement/boundary_repair.h"
#include "polygon_arrangement/edge_sides.h"
#include "polygon_arrangement/point_merger.h"
#include "polygon_arrangement/region_loops.h"

namespace tessel {

namespace {

using LoopView = std::span<const std::vector<Point2>>;

// The explicit scale when it is positive, else the diagonal of the input's
// box; nothing when the box is unusable (no point, or no extent).
std::optional<double> arrangement_scale(std::span<const LoopView> groups, std::optional<double> scale) {
  // A zero, negative or NaN scale fails this test and falls through to the box, just as an absent
  // one does.
  if (scale && *scale > 0) return *scale;
  // The box starts inverted, so the first usable point sets all four sides. A NaN coordinate fails
  // both comparisons and leaves the box as it was.
  double min_x = std::numeric_limits<double>::infinity();
  double min_y = min_x;
  double max_x = -min_x;
  double max_y = -min_x;
  for (const LoopView& group : groups) {
    for (const std::vector<Point2>& loop : group) {
      for (const Point2& p : loop) {
        if (p.x < min_x) min_x = p.x;
        if (p.x > max_x) max_x = p.x;
        if (p.y < min_y) min_y = p.y;
        if (p.y > max_y) max_y = p.y;
      }
    }
  }
  // min_x is still infinite when no point offered a usable x, which covers empty groups and empty
  // loops.
  if (!std::isfinite(min_x)) return std::nullopt;
  const double diagonal = std::hypot(max_x - min_x, max_y - min_y);
  // Points that all coincide give a diagonal of 0; the negated comparison turns a NaN diagonal
  // away as well.
  if (!(diagonal > 0)) return std::nullopt;
  return diagonal;
}

ArrangementOutput arrange(std::span<const LoopView> groups, std::span<const RegionPredicate> predicates,
                          std::optional<double> scale, std::uint64_t hash_seed) {
  // Input without usable geometry yields one empty loop list per predicate. That keeps it apart
  // from nullopt, which means that a boundary could not be closed.
  std::vector<std::vector<std::vector<Point2>>> empty(predicates.size());
  const std::optional<double> used_scale = arrangement_scale(groups, scale);
  if (!used_scale) return empty;
  // A 3 by 4 box has the diagonal 5, so points up to 5e-6 apart share an id.
  const double tolerance = *used_scale * 1e-6;

  PointMerger merger(tolerance, hash_seed);
  std::vector<ArrangementEdge> edges = loops_to_edges(groups, merger);
  if (edges.empty()) return empty;
  split_edges(edges, merger);
  const SubEdgeTable table = build_sub_edges(edges, groups.size(), hash_seed);
  const OddSubEdges odd = odd_sub_edges(table);
  // Take this span only after the last step that is handed the merger: merge_point may append, and
  // a growing vector can move its storage and leave an earlier span dangling.
  const std::span<const Point2> points = merger.points();

  EdgeSides sides = classify_edge_sides(odd, points, tolerance, groups.size(), predicates);
  // One boundary that cannot be repaired discards the result for all predicates. Tracing therefore
  // waits in a second loop until each repair has succeeded.
  for (std::vector<DirectedEdge>& boundary : sides.boundaries) {
    if (!repair_boundary(boundary, sides.unresolved, points, tolerance, hash_seed)) return std::nullopt;
  }

  std::vector<std::vector<std::vector<Point2>>> output;
  output.reserve(sides.boundaries.size());
  for (const std::vector<DirectedEdge>& boundary : sides.boundaries) {
    output.push_back(trace_region_loops(boundary, points));
  }
  return output;
}

}  // namespace

ArrangementOutput build_polygon_arrangement_seeded(std::span<const ArrangementGroup> groups,
                                                   std::span<const RegionPredicate> predicates,
                                                   std::optional<double> scale, std::uint64_t hash_seed) {
  // The views refer to the caller's loops without copying points, so the groups must stay alive
  // until arrange returns.
  std::vector<LoopView> views(groups.begin(), groups.end());
  return arrange(views, predicates, scale, hash_seed);
}

ArrangementOutput build_polygon_arrangement(std::span<const ArrangementGroup> groups,
                                            std::span<const RegionPredicate> predicates,
                                            std::optional<double> scale) {
  return build_polygon_arrangement_seeded(groups, predicates, scale, 0);
}

ArrangementOutput collect_arrangement_faces(std::span<const std::vector<Point2>> first,
                                            std::span<const std::vector<Point2>> second,
                                            std::span<const std::uint8_t> ops, std::optional<double> scale) {
  const std::vector<RegionPredicate> predicates = make_face_predicates(ops);
  // The array order fixes the group numbers, with first as 0 and second as 1. Swapping them would
  // reverse a difference.
  const LoopView groups[] = {first, second};
  return arrange(groups, predicates, scale, 0);
}

}  // namespace tessel
