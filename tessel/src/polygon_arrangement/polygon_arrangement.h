// Segment arrangement: combines groups of closed 2-D loops into regions by
// caller-supplied predicates on the even-odd membership flags of the groups,
// and returns the loops that bound each region.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom2d/point2.h"
#include "polygon_arrangement/face_predicates.h"

namespace tessel {

// A group: one polygon with its holes, each loop closed implicitly (its last
// point joins the first and is not repeated).
using ArrangementGroup = std::vector<std::vector<Point2>>;

// Absent when a region's boundary cannot be closed; otherwise one list of
// loops per predicate, in predicate order, each loop with its region on its
// left (outer boundaries counter-clockwise, holes clockwise).
using ArrangementOutput = std::optional<std::vector<std::vector<std::vector<Point2>>>>;

// Cuts all loop edges at their mutual crossings and at vertices lying on them
// (points merged within 1e-6 times the scale, by default the diagonal of the
// input's box), learns the membership flags on both sides of every piece and
// keeps, per predicate, the pieces across which its answer changes.
ArrangementOutput build_polygon_arrangement(std::span<const ArrangementGroup> groups,
                                            std::span<const RegionPredicate> predicates,
                                            std::optional<double> scale);

// The same with an explicit seed for the call's look-up maps. The result never
// depends on the seed; build_polygon_arrangement uses 0.
ArrangementOutput build_polygon_arrangement_seeded(std::span<const ArrangementGroup> groups,
                                                   std::span<const RegionPredicate> predicates,
                                                   std::optional<double> scale, std::uint64_t hash_seed);

// Combines exactly two groups, `first` as group 0 and `second` as group 1, by
// the op codes of `ops` (0 union, 1 intersection, other values difference):
// one list of loops per byte, in byte order, or absent when the arrangement is.
ArrangementOutput collect_arrangement_faces(std::span<const std::vector<Point2>> first,
                                            std::span<const std::vector<Point2>> second,
                                            std::span<const std::uint8_t> ops, std::optional<double> scale);

}  // namespace tessel
