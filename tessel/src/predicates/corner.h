// The clip-polygon corner of the boolean engine and its interpolation along
// a cut edge, which carries normals, texture coordinates and material along.
#pragma once

#include <cstdint>
#include <optional>

#include "predicates/vector.h"

namespace tessel {

struct CornerAttributes {
  std::optional<Point3> normal;
  std::optional<Uv> uv;
  std::uint32_t material = 0;  // index into the step's merged material table
  friend bool operator==(const CornerAttributes&, const CornerAttributes&) = default;
};

struct Corner {
  std::optional<CornerAttributes> attributes;
  Point3 position;
  friend bool operator==(const Corner&, const Corner&) = default;
};

// The corner at parameter s from a (s = 0) to b (s = 1); any s extrapolates.
Corner interpolate_corner(const Corner& a, const Corner& b, double s);

}  // namespace tessel
