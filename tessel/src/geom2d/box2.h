// The axis-aligned box of a point list, and the tolerance bases derived from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "geom2d/point2.h"

namespace tessel {

struct Box2 {
  Point2 min;
  Point2 max;
  Point2 extent() const { return max - min; }
  // hypot(width, height).
  double diagonal() const { return std::hypot(max.x - min.x, max.y - min.y); }
  // The larger distance of the two corners from the origin.
  double corner_magnitude() const {
    return std::max(std::hypot(min.x, min.y), std::hypot(max.x, max.y));
  }
};

// Componentwise least and greatest coordinates; a coordinate that is not a
// number is passed over. An axis without any number (no points at all, or
// only NaN on it) gets 0 for both ends, so the box is always finite there.
inline Box2 bounding_box(std::span<const Point2> points) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  Box2 box{{inf, inf}, {-inf, -inf}};
  for (const Point2& p : points) {
    if (!std::isnan(p.x)) {
      box.min.x = std::min(box.min.x, p.x);
      box.max.x = std::max(box.max.x, p.x);
    }
    if (!std::isnan(p.y)) {
      box.min.y = std::min(box.min.y, p.y);
      box.max.y = std::max(box.max.y, p.y);
    }
  }
  if (box.min.x > box.max.x) box.min.x = box.max.x = 0.0;
  if (box.min.y > box.max.y) box.min.y = box.max.y = 0.0;
  return box;
}

// max(factor * base, floor), and the floor when the product is not a number.
inline double scaled_tolerance(double factor, double base, double floor) {
  const double value = factor * base;
  return value > floor ? value : floor;
}

}  // namespace tessel
