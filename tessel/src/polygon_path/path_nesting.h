// Path nesting: groups simple polygon paths into outer paths with the holes
// directly inside them, level by level, so that islands inside holes become
// outer paths of later groups. Paths are named by their place in the list.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom2d/point2.h"
#include "polygon_path/polygon_path.h"

namespace tessel {

struct NestedPath {
  std::vector<std::uint64_t> holes;  // ascending path numbers
  std::uint64_t outer;
};

// Whether every edge midpoint of b that is not on a's boundary (within
// 1e-9 of a's box diagonal) lies inside a by the even-odd rule, and at least
// one such midpoint exists.
bool path_contains(const PolygonPath& a, const PolygonPath& b);

// The groups in the order they were made; every path number occurs at most
// once. Paths caught in a cycle of containment are left out.
std::vector<NestedPath> nest_polygon_paths(std::span<const PolygonPath> paths);

// Hands out copies of the points of a group's holes, in the order of its
// hole list, passing over holes of fewer than 3 points.
struct HoleLoopCursor {
  std::span<const std::uint64_t> holes;
  std::span<const PolygonPath> paths;
  std::size_t position = 0;
};
std::optional<std::vector<Point2>> next_loop_points(HoleLoopCursor& cursor);

}  // namespace tessel
