// Hole bridging: joins hole loops to their outer loop by bridges, straight
// segments that meet no other edge, so that a region with holes becomes one
// outline that triangulatePolygon can fill.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "geom2d/point2.h"

namespace tessel {

// The outer loop made counter-clockwise and the holes clockwise, joined into
// one outline whose signed area is the outer area less the holes' areas; it
// holds the input coordinates, each bridge's ends twice. Absent when a hole
// remains that no bridge can reach (a hole without points never can).
std::optional<std::vector<Point2>> merge_holes_into_outline(std::span<const Point2> outer,
                                                            std::span<const std::vector<Point2>> holes);

}  // namespace tessel
