// Signed polygon area, triangle separation and the common area of two
// triangles, in a plane's own frame. Exact sign tests, no tolerances.
#pragma once

#include <array>
#include <span>

#include "geom2d/point2.h"

namespace tessel {

// Three corners; edge e runs from corner e to corner (e + 1) mod 3, with
// corner (e + 2) mod 3 opposite.
using PlaneTriangle = std::array<Point2, 3>;

// Shoelace sum of an outline (last point joined to the first), positive for a
// counter-clockwise outline; 0 for fewer than 3 points.
double polygon_area_2d(std::span<const Point2> outline);

// True when some edge line of `first` has all three corners of `second` on
// it or beyond it (away from the first triangle's own side).
bool triangles_separated_2d(const PlaneTriangle& first, const PlaneTriangle& second);

// The area the two triangles have in common, never negative: `first` is cut
// by the edge lines of `second`.
double triangle_overlap_area_2d(const PlaneTriangle& first, const PlaneTriangle& second);

}  // namespace tessel
