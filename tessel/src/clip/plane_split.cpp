// Cutting a fragment by a plane. A corner is on the plane when its signed
// distance lies within max(1e-13 x (|x| + |y| + |z| + |d|), 1e-15); on-plane
// corners go to both pieces, and each edge whose ends lie strictly on
// opposite sides gets one interpolated corner in both.
#include "clip/plane_split.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace tessel {
namespace {

// Fragments of up to this many corners keep their scratch on the stack.
constexpr std::size_t kInlineCorners = 48;

double corner_tolerance(Point3 p, double d) {
  const double scaled = 1e-13 * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z) + std::fabs(d));
  return scaled > 1e-15 ? scaled : 1e-15;
}

}  // namespace

PlaneSplit split_fragment_by_plane(const Plane& plane, Fragment fragment) {
  const std::size_t n = fragment.corners.size();
  std::array<double, kInlineCorners> inline_distances;
  std::array<std::int8_t, kInlineCorners> inline_sides;
  std::vector<double> heap_distances;
  std::vector<std::int8_t> heap_sides;
  double* distances = inline_distances.data();
  std::int8_t* sides = inline_sides.data();
  if (n > kInlineCorners) {
    heap_distances.resize(n);
    heap_sides.resize(n);
    distances = heap_distances.data();
    sides = heap_sides.data();
  }

  bool any_negative = false, any_positive = false;
  for (std::size_t i = 0; i < n; ++i) {
    const Point3 p = fragment.corners[i].position;
    const double dist = plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z + plane.d;
    const double eps = corner_tolerance(p, plane.d);
    distances[i] = dist;
    // A NaN distance fails both tests and counts as on the plane.
    sides[i] = dist < -eps ? -1 : (dist > eps ? 1 : 0);
    any_negative |= sides[i] < 0;
    any_positive |= sides[i] > 0;
  }
  if (!any_negative) return {std::move(fragment), std::nullopt};
  if (!any_positive) return {std::nullopt, std::move(fragment)};

  std::vector<Corner> positive, negative;
  positive.reserve(n + 1);
  negative.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = i + 1 == n ? 0 : i + 1;
    const Corner& corner = fragment.corners[i];
    if (sides[i] >= 0) positive.push_back(corner);
    if (sides[i] <= 0) negative.push_back(corner);
    if (sides[i] * sides[j] < 0) {
      double t = distances[i] / (distances[i] - distances[j]);
      t = t < 0 ? 0 : (t > 1 ? 1 : t);
      Corner crossing = interpolate_corner(corner, fragment.corners[j], t);
      positive.push_back(crossing);
      negative.push_back(std::move(crossing));
    }
  }
  PlaneSplit split;
  if (positive.size() >= 3) split.positive = Fragment{std::move(positive), fragment.coplanar_kept};
  if (negative.size() >= 3) split.negative = Fragment{std::move(negative), fragment.coplanar_kept};
  return split;
}

void push_split_by_plane(const Plane& plane, Fragment fragment, std::vector<Fragment>& out) {
  PlaneSplit split = split_fragment_by_plane(plane, std::move(fragment));
  if (split.positive) out.push_back(std::move(*split.positive));
  if (split.negative) out.push_back(std::move(*split.negative));
}

}  // namespace tessel
