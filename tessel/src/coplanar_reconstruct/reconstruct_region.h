// Region re-triangulation: the boundary loops of one coplanar region, in its
// cluster frame, turned into triangles that tile the region. The direct road
// snaps near points together, splits pinched loops, nests the clean paths
// into outlines with holes and clips ears; when any check fails, the region
// is cut in two along a horizontal line and each half is tiled one level
// deeper.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom2d/point2.h"

namespace tessel {

using Loop2 = std::vector<Point2>;
using RegionTriangle = std::array<Point2, 3>;

// Absent when the region cannot be tiled; an empty list is a success. Loops
// may come in any orientation and order, touch or cross themselves.
std::optional<std::vector<RegionTriangle>> reconstruct_region(std::span<const Loop2> loops, std::uint64_t depth);

}  // namespace tessel
