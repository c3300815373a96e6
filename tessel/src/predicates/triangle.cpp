// Single-triangle predicates: plane, degeneracy, point-in-triangle.
#include "predicates/triangle.h"

namespace tessel {

namespace {
// Derives a triangle's plane and answers degeneracy and containment. The plane comes from
// plane_from_cross on each path, so the planed variants match triangle_plane;
// proper_planed_triangle puts a stricter area test in front, which is_degenerate_triangle reuses.
// The 3-D containment test checks the distance to the plane, then projects and leaves the rest to
// the 2-D test.
constexpr double kToleranceFloor = 1e-15;
constexpr double kRelative = 1e-7;

// The plane through a with the cross product n = (b - a) x (c - a), its
// squared length and the longest edge already known.
std::optional<Plane> plane_from_cross(Point3 a, Point3 n, double n_sq, double longest) {
  // Written as a negation so that a NaN is rejected along with zero.
  if (!(n_sq > 0)) return std::nullopt;
  const double n_len = std::sqrt(n_sq);
  // |n| is twice the area: this rejects slivers of area up to 5e-8 x L^2.
  if (relative_tolerance(kRelative, longest) * longest >= n_len) return std::nullopt;
  // Dividing first keeps small triangles usable: edges near 1e-9 give |n| near 1e-18, which
  // normalize alone would turn into a default vector.
  const Point3 normal = normalize(n / n_len);
  return Plane{normal, -dot(normal, a)};
}

}  // namespace

double relative_tolerance(double factor, double length) {
  const double scaled = factor * length;
  if (std::isnan(scaled)) return kToleranceFloor;
  // Length 2 with factor 1e-7 gives 2e-7; length 1e-9 would give 1e-16 and is raised to the floor.
  return scaled > kToleranceFloor ? scaled : kToleranceFloor;
}

double longest_edge_sq(Point3 a, Point3 b, Point3 c) {
  return nan_max(nan_max(length_sq(b - a), length_sq(c - b)), length_sq(a - c));
}

double longest_edge(Point3 a, Point3 b, Point3 c) { return std::sqrt(longest_edge_sq(a, b, c)); }

double longest_edge(const Triangle& t) { return longest_edge(t.a, t.b, t.c); }

double longest_edge(const Triangle2& t) {
  return std::sqrt(nan_max(nan_max(length_sq_2d(t.b - t.a), length_sq_2d(t.c - t.b)), length_sq_2d(t.a - t.c)));
}

double default_tolerance(const Triangle& t) { return relative_tolerance(kRelative, longest_edge(t)); }

std::optional<Plane> triangle_plane(Point3 a, Point3 b, Point3 c) {
  const Point3 n = cross(b - a, c - a);
  return plane_from_cross(a, n, length_sq(n), longest_edge(a, b, c));
}

bool is_degenerate_triangle(Point3 a, Point3 b, Point3 c) { return !proper_planed_triangle({a, b, c}); }

std::optional<PlanedTriangle> planed_triangle(const Triangle& t) {
  const Point3 n = cross(t.b - t.a, t.c - t.a);
  const double longest = longest_edge(t);
  const std::optional<Plane> plane = plane_from_cross(t.a, n, length_sq(n), longest);
  if (!plane) return std::nullopt;
  return PlanedTriangle{t, *plane, longest};
}

std::optional<PlanedTriangle> proper_planed_triangle(const Triangle& t) {
  const double longest_sq = longest_edge_sq(t.a, t.b, t.c);
  if (longest_sq == 0) return std::nullopt;
  const Point3 n = cross(t.b - t.a, t.c - t.a);
  const double n_sq = length_sq(n);
  // Half of |n| is the area, so this demands twice what plane_from_cross does. With longest edge 1
  // and height 1.5e-7, the area 7.5e-8 still yields a plane there but fails here.
  if (kRelative * longest_sq > 0.5 * std::sqrt(n_sq)) return std::nullopt;
  const double longest = std::sqrt(longest_sq);
  const std::optional<Plane> plane = plane_from_cross(t.a, n, n_sq, longest);
  if (!plane) return std::nullopt;
  return PlanedTriangle{t, *plane, longest};
}

bool point_in_triangle_2d(Point2 p, const Triangle2& t) {
  const double d0 = cross(t.b - t.a, p - t.a);
  const double d1 = cross(t.c - t.b, p - t.b);
  const double d2 = cross(t.a - t.c, p - t.c);
  const double longest = longest_edge(t);
  // The edge values are twice signed areas, so the band is a squared length.
  const double band = 2 * relative_tolerance(kRelative, longest) * longest;
  const bool all_above = d0 >= -band && d1 >= -band && d2 >= -band;
  const bool all_below = d0 <= band && d1 <= band && d2 <= band;
  // Accepting either sign makes the winding irrelevant, which matters because project can reverse
  // it.
  return all_above || all_below;
}

DroppedAxis dominant_axis(Point3 normal) {
  const double ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
  if (ax > ay && ax > az) return DroppedAxis::X;
  if (ay > az) return DroppedAxis::Y;
  return DroppedAxis::Z;
}

Point2 project(Point3 p, DroppedAxis dropped) {
  switch (dropped) {
    case DroppedAxis::X:
      return {p.y, p.z};
    case DroppedAxis::Y:
      return {p.x, p.z};
    case DroppedAxis::Z:
      break;
  }
  return {p.x, p.y};
}

Triangle2 project(const Triangle& t, DroppedAxis dropped) {
  return {project(t.a, dropped), project(t.b, dropped), project(t.c, dropped)};
}

bool point_in_triangle_3d(Point3 p, const Triangle& t, std::optional<double> tolerance) {
  const auto plane = triangle_plane(t);
  // Without a plane nothing counts as inside, not even the triangle's own corners.
  if (!plane) return false;
  const double tol = tolerance ? *tolerance : default_tolerance(t);
  // This must precede the projection, which discards the offset along the dropped axis.
  if (std::fabs(plane->distance(p)) > tol) return false;
  const DroppedAxis dropped = dominant_axis(plane->normal);
  return point_in_triangle_2d(project(p, dropped), project(t, dropped));
}

}  // namespace tessel
