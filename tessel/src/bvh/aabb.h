// The axis-aligned box of the mesh library: the bounds of a structure, the
// item boxes and node bounds of the bounding-volume hierarchy.
#pragma once

#include <limits>

#include "predicates/vector.h"

namespace tessel {

// The default box is the empty one: min +infinity and max -infinity on every
// axis, recognised by min.x > max.x.
struct Aabb {
  static constexpr double kInf = std::numeric_limits<double>::infinity();
  Point3 min{kInf, kInf, kInf};
  Point3 max{-kInf, -kInf, -kInf};

  bool is_empty() const { return min.x > max.x; }

  // Widens the box to hold p; a NaN coordinate leaves its axis unchanged.
  void include(Point3 p) {
    min = {nan_min(min.x, p.x), nan_min(min.y, p.y), nan_min(min.z, p.z)};
    max = {nan_max(max.x, p.x), nan_max(max.y, p.y), nan_max(max.z, p.z)};
  }
  // Lowers min by box.min and raises max by box.max, coordinate by coordinate.
  void unite(const Aabb& box) {
    min = {nan_min(min.x, box.min.x), nan_min(min.y, box.min.y), nan_min(min.z, box.min.z)};
    max = {nan_max(max.x, box.max.x), nan_max(max.y, box.max.y), nan_max(max.z, box.max.z)};
  }

  friend bool operator==(const Aabb&, const Aabb&) = default;
};

}  // namespace tessel
