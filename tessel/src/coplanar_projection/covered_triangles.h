// The covered-triangle filter of a cluster's facing group: a triangle that
// lies wholly under other triangles of the same list (the overlaps of their
// areas add up to its own and seven sample points each lie inside one of
// them) is left out, smallest triangles examined first.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "mesh_structure2d/structure2d.h"

namespace tessel {

// The records whose flag byte is 0, unchanged and in input order.
std::vector<Triangle2d> keep_uncovered_triangles(std::span<const Triangle2d> triangles,
                                                 std::span<const std::uint8_t> covered);

// The records not dropped, in input order. Lists of fewer than two records,
// and lists in which nothing is covered, come back as copies.
std::vector<Triangle2d> drop_covered_triangles(std::span<const Triangle2d> triangles);

}  // namespace tessel
