// Outline triangulation: the kernel's entry point for cutting one closed
// outline into triangles.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom2d/point2.h"

namespace tessel {

// Cuts a closed outline (last point joined to the first) into triangles by
// ear clipping and answers three indices into `outline` per triangle, in the
// outline's rotational sense; absent for fewer than 3 points, for a flat box
// of 100 or more points, or when no ear can be found (which writes one line to
// standard error). With `repair_t_junctions`, up to eight passes then split
// the triangles on whose edges outline vertices lie.
std::optional<std::vector<std::uint64_t>> triangulatePolygon(std::span<const Point2> outline,
                                                             bool repair_t_junctions);

}  // namespace tessel
