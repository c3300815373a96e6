// Interpolation of clip-polygon corners.
#include "predicates/corner.h"

namespace tessel {

namespace {

// Blends two clip-polygon corners into one: the position is always interpolated, while attributes
// are mixed where both corners have them and otherwise taken over whole from the corner that does.
Point3 lerp(Point3 a, Point3 b, double s) {
  return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
}

// Each component in f64 from the f32 inputs, rounded back to f32.
Uv lerp(const Uv& a, const Uv& b, double s) {
  const auto mix = [s](float u, float v) {
    const double du = u, dv = v;
    return static_cast<float>(du + (dv - du) * s);
  };
  return {mix(a[0], b[0]), mix(a[1], b[1])};
}

template <typename T>
std::optional<T> mix_optional(const std::optional<T>& a, const std::optional<T>& b, double s) {
  if (a && b) return lerp(*a, *b, s);
  return a ? a : b;
}

}  // namespace

Corner interpolate_corner(const Corner& a, const Corner& b, double s) {
  Corner out;
  out.position = lerp(a.position, b.position, s);
  if (a.attributes && b.attributes) {
    CornerAttributes attributes;
    attributes.normal = mix_optional(a.attributes->normal, b.attributes->normal, s);
    // Only a mixed normal needs rescaling; one taken from a single corner passes unchanged.
    // Opposite unit normals cancel at s = 0.5, and normalize then returns a default Point3 instead
    // of dividing by zero.
    if (a.attributes->normal && b.attributes->normal) attributes.normal = normalize(*attributes.normal);
    attributes.uv = mix_optional(a.attributes->uv, b.attributes->uv, s);
    // An index cannot be mixed, so a's material wins even at s = 1.
    attributes.material = a.attributes->material;
    out.attributes = attributes;
  } else {
    out.attributes = a.attributes ? a.attributes : b.attributes;
  }
  return out;
}

}  // namespace tessel
