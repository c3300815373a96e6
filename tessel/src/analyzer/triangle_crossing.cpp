// The crossing test of two triangles and its parts.
#include "analyzer/triangle_crossing.h"

#include <cmath>
#include <optional>
#include <utility>

namespace tessel {

namespace {

// The edge functions of a 2-D triangle: edge k runs from corner k to corner
// k + 1; f_k(p) is twice the signed area of (corner k, corner k + 1, p), and
// the margin m_k = tol x |edge k| makes f_k(p) > m_k mean "farther than tol
// from the edge line, on its left".
struct EdgeFunctions {
  std::array<Point2, 3> q;
  std::array<double, 3> margin;

  EdgeFunctions(const Triangle2& t, double tol) : q{t.a, t.b, t.c} {
    for (int k = 0; k < 3; ++k) margin[k] = tol * length_2d(q[(k + 1) % 3] - q[k]);
  }

  double f(int k, Point2 p) const { return cross(q[(k + 1) % 3] - q[k], p - q[k]); }

  bool strictly_inside(Point2 p) const {
    const double f0 = f(0, p), f1 = f(1, p), f2 = f(2, p);
    return (f0 > margin[0] && f1 > margin[1] && f2 > margin[2]) ||
           (f0 < -margin[0] && f1 < -margin[1] && f2 < -margin[2]);
  }

  bool strictly_apart(int k, Point2 u, Point2 v) const {
    const double fu = f(k, u), fv = f(k, v);
    return (fu > margin[k] && fv < -margin[k]) || (fu < -margin[k] && fv > margin[k]);
  }

  Point2 centroid() const { return {(q[0].x + q[1].x + q[2].x) / 3, (q[0].y + q[1].y + q[2].y) / 3}; }
};

Triangle2 projected(const Corners3& p, DroppedAxis dropped) {
  return {project(p[0], dropped), project(p[1], dropped), project(p[2], dropped)};
}

std::optional<Plane> plane_of(const Corners3& p) { return triangle_plane(p[0], p[1], p[2]); }

bool all_distances_beyond(const std::array<double, 3>& d, double t) {
  return (d[0] > t && d[1] > t && d[2] > t) || (d[0] < -t && d[1] < -t && d[2] < -t);
}

bool all_distances_within(const std::array<double, 3>& d, double t) {
  return std::fabs(d[0]) <= t && std::fabs(d[1]) <= t && std::fabs(d[2]) <= t;
}

std::array<double, 3> distances(const Plane& plane, const Corners3& p) {
  return {plane.distance(p[0]), plane.distance(p[1]), plane.distance(p[2])};
}

// The smallest and the largest of D.p over the points.
std::pair<double, double> extent_along(Point3 d, std::span<const Point3> points) {
  double lo = dot(d, points[0]), hi = lo;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const double s = dot(d, points[i]);
    lo = nan_min(lo, s);
    hi = nan_max(hi, s);
  }
  return {lo, hi};
}

double inside_margin(const Corners3& p, double tol) {
  return nan_max(relative_tolerance(1e-7, longest_edge(p[0], p[1], p[2])), tol);
}

// point_strictly_inside_triangle with the triangle's plane and margin e given.
bool strictly_inside_framed(Point3 x, const Corners3& p, const Plane& plane, double e) {
  if (std::fabs(plane.distance(x)) > e) return false;
  const DroppedAxis dropped = dominant_axis(plane.normal);
  return EdgeFunctions(projected(p, dropped), e).strictly_inside(project(x, dropped));
}

}  // namespace

bool is_negligible_triangle(const Corners3& p, double tol) {
  const double tol2 = tol * tol;
  if (length_sq(p[0] - p[1]) < tol2 || length_sq(p[0] - p[2]) < tol2 || length_sq(p[1] - p[2]) < tol2) return true;
  return length(cross(p[1] - p[0], p[2] - p[0])) <= tol2;
}

SectionPoints plane_section_points(const Corners3& p, const Plane& plane, double tol) {
  const std::array<double, 3> d = distances(plane, p);
  SectionPoints section;
  const auto add = [&](Point3 x) {
    for (const Point3& y : section.points()) {
      if (length(x - y) <= tol) return;
    }
    section.slots[section.count++] = x;
  };
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    if (std::fabs(d[i]) <= tol) {
      add(p[i]);
    } else if ((d[i] > tol && d[j] < -tol) || (d[i] < -tol && d[j] > tol)) {
      add(p[i] + (p[j] - p[i]) * (d[i] / (d[i] - d[j])));
    }
  }
  return section;
}

bool point_strictly_inside_triangle(Point3 x, const Corners3& p, double tol) {
  const auto plane = plane_of(p);
  if (!plane) return false;
  return strictly_inside_framed(x, p, *plane, inside_margin(p, tol));
}

bool triangle_interiors_overlap_2d(const Triangle2& a, const Triangle2& b, double tol) {
  const EdgeFunctions fa(a, tol), fb(b, tol);
  if (fb.strictly_inside(fa.centroid()) || fa.strictly_inside(fb.centroid())) return true;
  for (const Point2& corner : fa.q) {
    if (fb.strictly_inside(corner)) return true;
  }
  for (const Point2& corner : fb.q) {
    if (fa.strictly_inside(corner)) return true;
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (fa.strictly_apart(i, fb.q[j], fb.q[(j + 1) % 3]) && fb.strictly_apart(j, fa.q[i], fa.q[(i + 1) % 3])) {
        return true;
      }
    }
  }
  return false;
}

CrossingFrame crossing_frame(const Corners3& p, double t) {
  if (is_negligible_triangle(p, t)) return {std::nullopt, 0};
  return {plane_of(p), inside_margin(p, t)};
}

bool triangles_cross(const Corners3& a, const Corners3& b, double t) {
  return framed_triangles_cross(a, crossing_frame(a, t), b, crossing_frame(b, t), t);
}

bool framed_triangles_cross(const Corners3& a, const CrossingFrame& fa, const Corners3& b, const CrossingFrame& fb,
                            double t) {
  if (!fa.plane || !fb.plane) return false;
  const Plane& pa = *fa.plane;
  const Plane& pb = *fb.plane;
  const std::array<double, 3> db = distances(pa, b);
  if (all_distances_beyond(db, t)) return false;
  const std::array<double, 3> da = distances(pb, a);
  if (all_distances_beyond(da, t)) return false;
  if (all_distances_within(db, t) && all_distances_within(da, t)) {
    const DroppedAxis dropped = dominant_axis(pa.normal);
    return triangle_interiors_overlap_2d(projected(a, dropped), projected(b, dropped), t);
  }
  const Point3 line = cross(pa.normal, pb.normal);
  const double line_length = length(line);
  if (line_length <= t) return false;
  const SectionPoints sa = plane_section_points(a, pb, t), sb = plane_section_points(b, pa, t);
  if (sa.count < 2 || sb.count < 2) return false;
  const Point3 d = line / line_length;
  const auto [lo_a, hi_a] = extent_along(d, sa.points());
  const auto [lo_b, hi_b] = extent_along(d, sb.points());
  const double lo = nan_max(lo_a, lo_b), hi = nan_min(hi_a, hi_b);
  if (hi - lo <= t) return false;
  // The middle of the overlap on the planes' line itself: a section point
  // may be a corner that lies only within t of the other plane, and a line
  // through it can pass inside both triangles where they only come near.
  const Point3 on_line = (cross(pb.normal, line) * -pa.d + cross(line, pa.normal) * -pb.d) / (line_length * line_length);
  const Point3 middle = on_line + d * ((hi + lo) * 0.5 - dot(d, on_line));
  return strictly_inside_framed(middle, a, pa, fa.inside_margin) &&
         strictly_inside_framed(middle, b, pb, fb.inside_margin);
}

}  // namespace tessel
