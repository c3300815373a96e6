// Rebuilt region fragments: a coplanar region's boundary loops, in its
// cluster frame, re-triangulated into fragments of three 3-D corners that
// face the requested way and carry the attributes of the region's source
// triangles.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "clip/fragment.h"
#include "coplanar_attributes/coplanar_attributes.h"
#include "coplanar_reconstruct/reconstruct_region.h"

namespace tessel {

// Orientation above 0 faces along the frame normal (counter-clockwise in
// frame coordinates), 0 or below against it. Absent when the region cannot
// be tiled; no loops give an empty list.
std::optional<std::vector<Fragment>> rebuild_region_triangles(std::span<const Loop2> loops,
                                                              const CoplanarAttributeIndex& index,
                                                              std::int32_t orientation);

// Appends the positions of corners 0, 1 and 2 of each listed triangle.
void collect_triangle_positions(const Mesh& mesh, std::span<const std::uint32_t> triangles, std::vector<Point3>& out);

}  // namespace tessel
