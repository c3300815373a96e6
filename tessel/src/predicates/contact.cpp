// Triangle contact: segment tests, coplanar overlap and the pair test.
#include "predicates/contact.h"

#include <array>
#include <optional>

namespace tessel {

namespace {

// Slack of the dimensionless segment parameters.
constexpr double kParamLow = -1e-7;
// The upper bound gives the same slack as the lower one, so a meeting point that rounding moves
// just past a segment's end still counts.
constexpr double kParamHigh = 1.0000001;
// Compared with a cross product divided by both lengths, which is the sine of the angle, so the
// test does not depend on segment size.
constexpr double kParallelRatio = 1e-7;

bool param_in_range(double t) { return t >= kParamLow && t <= kParamHigh; }

// Distance from p to the line through q along s, or to q when s has no length.
double distance_to_line(Point2 p, Point2 q, Point2 s, double s_len) {
  // Dividing by a vanishing length would blow up, so the distance to the point q stands in.
  if (s_len < 1e-20) return length_2d(p - q);
  return std::fabs(cross(s, p - q)) / s_len;
}

// Expresses q's ends as positions along p, with p0 at 0 and p1 at 1, and needs r to have length. A
// segment from 0 to 4 against one from 3 to 6 gives 0.75 and 1.5, an overlap. The strict bounds
// keep segments that merely meet end to end from counting.
bool collinear_segments_overlap(Point2 p0, Point2 r, Point2 q0, Point2 q1) {
  const double r_sq = length_sq_2d(r);
  const double t0 = dot(r, q0 - p0) / r_sq;
  const double t1 = dot(r, q1 - p0) / r_sq;
  const double lo = nan_min(t0, t1), hi = nan_max(t0, t1);
  return (lo < 0 && 0 < hi) || (0 < t0 && t0 < 1) || (0 < t1 && t1 < 1) || (lo < 1 && 1 < hi);
}

std::array<double, 3> distances(const Plane& plane, const Triangle& t) {
  return {plane.distance(t.a), plane.distance(t.b), plane.distance(t.c)};
}

// When the three corners lie beyond tol on the same side of a plane, the triangle cannot reach the
// other one in that plane. Corners on different sides prove nothing.
bool all_beyond(const std::array<double, 3>& d, double tol) {
  return (d[0] > tol && d[1] > tol && d[2] > tol) || (d[0] < -tol && d[1] < -tol && d[2] < -tol);
}

// The negated range test makes a NaN distance count as outside.
bool all_within(const std::array<double, 3>& d, double tol) {
  for (double v : d)
    if (!(v >= -tol && v <= tol)) return false;
  return true;
}

// The cross product's length is twice the area, so this also catches slivers whose edges are long:
// with tol = 1e-7, a triangle 1 long and 1e-15 high gives 1e-15, below the bound of 1e-14.
bool degenerate_under(const Triangle& t, double tol) {
  const double tol_sq = tol * tol;
  if (length_sq(t.b - t.a) < tol_sq || length_sq(t.c - t.b) < tol_sq || length_sq(t.a - t.c) < tol_sq) return true;
  return length(cross(t.b - t.a, t.c - t.a)) <= tol_sq;
}

// point_in_triangle_3d against a triangle whose plane is known, dist being
// p's signed distance from that plane.
bool point_in_planed(Point3 p, double dist, const PlanedTriangle& t, double tol) {
  // Near the plane, the question reduces to two dimensions. Dropping the normal's dominant axis
  // keeps the projected triangle from collapsing into a line.
  if (std::fabs(dist) > tol) return false;
  const DroppedAxis dropped = dominant_axis(t.plane.normal);
  return point_in_triangle_2d(project(p, dropped), project(t.triangle, dropped));
}

// The answer of segment_touches_triangle for a segment p -> p + dir of
// length seg_len that does not run parallel to t's plane, or none when it
// does; longest is t's longest edge.
std::optional<bool> segment_crosses(Point3 p, Point3 dir, double seg_len, const Triangle& t, double longest,
                                    double tol) {
  // Solves for the meeting point through cross products, with u and v as its weights along e1 and
  // e2 and s as its position along dir. For corners (0,0,0), (1,0,0), (0,1,0), p = (0.25,0.25,1)
  // and dir = (0,0,-2), det is 2, u and v are 0.25 and s is 0.5.
  const Point3 e1 = t.b - t.a, e2 = t.c - t.a;
  const Point3 h = cross(dir, e2);
  const double det = dot(e1, h);
  // Scaled by the triangle's own default tolerance, not by tol.
  const double threshold = 8 * seg_len * relative_tolerance(1e-7, longest) * longest;
  // det shrinks to zero as the segment turns parallel to the plane, and the divisions below would
  // lose their meaning. None asks the caller for the parallel test, whereas false is a final
  // answer.
  if (std::fabs(det) < threshold) return std::nullopt;
  const Point3 sv = p - t.a;
  const double u = dot(sv, h) / det;
  // tol is applied here to the dimensionless weights and to s, not to a distance.
  if (u < -tol || u > 1 + tol) return false;
  const Point3 qv = cross(sv, e1);
  const double v = dot(dir, qv) / det;
  if (v < -tol || u + v > 1 + tol) return false;
  const double s = dot(e2, qv) / det;
  return s >= -tol && s <= 1 + tol;
}

// The segment pq parallel to t's plane, dp and dq the ends' signed distances
// from it.
bool parallel_segment_touches(Point3 p, Point3 q, double dp, double dq, const PlanedTriangle& t, double tol) {
  // A single end within tol is enough to go on, because nearly parallel segments can have one end
  // just past the limit.
  if (std::fabs(dp) > tol && std::fabs(dq) > tol) return false;
  // These tests find a segment that ends inside the triangle, even one lying wholly within it. The
  // side tests below find one that passes through with both ends outside.
  if (point_in_planed(p, dp, t, tol) || point_in_planed(q, dq, t, tol)) return true;
  const DroppedAxis dropped = dominant_axis(t.plane.normal);
  const Point2 p2 = project(p, dropped), q2 = project(q, dropped);
  const Triangle2 t2 = project(t.triangle, dropped);
  return segments_touch_2d(p2, q2, t2.a, t2.b, tol) || segments_touch_2d(p2, q2, t2.b, t2.c, tol) ||
         segments_touch_2d(p2, q2, t2.c, t2.a, tol);
}

// segment_touches_triangle against a triangle whose plane is known.
bool segment_touches_planed(Point3 p, Point3 q, double dp, double dq, const PlanedTriangle& t, double tol) {
  const Point3 dir = q - p;
  const double seg_len = length(dir);
  // So short a segment has no dependable direction, so it is treated as the point p and q is not
  // tested.
  if (seg_len <= 1e-7) return point_in_planed(p, dp, t, tol);
  // The condition tests whether an answer is present, not what it is. A present false returns at
  // once and must not fall through to the parallel test.
  if (const std::optional<bool> crosses = segment_crosses(p, dir, seg_len, t.triangle, t.longest, tol)) {
    return *crosses;
  }
  return parallel_segment_touches(p, q, dp, dq, t, tol);
}

// Whether a corner, or an edge, of the triangle corners touches t; d holds
// the corners' signed distances from t's plane.
bool corners_in_planed(const Triangle& corners, const std::array<double, 3>& d, const PlanedTriangle& t, double tol) {
  return point_in_planed(corners.a, d[0], t, tol) || point_in_planed(corners.b, d[1], t, tol) ||
         point_in_planed(corners.c, d[2], t, tol);
}

// Edges find the pairs in which the triangles pierce each other while no corner of either lies in
// the other. Each edge has to carry the distances of its own two ends, in the same order.
bool edges_touch_planed(const Triangle& edges, const std::array<double, 3>& d, const PlanedTriangle& t, double tol) {
  return segment_touches_planed(edges.a, edges.b, d[0], d[1], t, tol) ||
         segment_touches_planed(edges.b, edges.c, d[1], d[2], t, tol) ||
         segment_touches_planed(edges.c, edges.a, d[2], d[0], t, tol);
}

// triangle_pair_intersects with both planes known; d1 holds t1's corner
// distances from t2's plane, d2 t2's from t1's.
bool planed_pair_intersects(const PlanedTriangle& t1, const PlanedTriangle& t2, const std::array<double, 3>& d1,
                            const std::array<double, 3>& d2, double tol) {
  // The cheap rejections come first. Degenerate triangles are refused before anything else, so
  // such a pair never counts as contact at this tolerance.
  if (degenerate_under(t1.triangle, tol) || degenerate_under(t2.triangle, tol)) return false;
  if (all_beyond(d2, tol) || all_beyond(d1, tol)) return false;
  // Both directions must agree: a tiny triangle can lie within tol of a large one's plane while
  // the large one's corners stray far from the plane of the tiny one.
  if (all_within(d1, tol) && all_within(d2, tol)) {
    const DroppedAxis dropped = dominant_axis(t1.plane.normal);
    return coplanar_triangles_overlap(project(t1.triangle, dropped), project(t2.triangle, dropped), tol);
  }
  // Both directions are needed, since an edge of t1 can pierce the inside of t2 while no edge of
  // t2 reaches t1.
  return corners_in_planed(t1.triangle, d1, t2, tol) || corners_in_planed(t2.triangle, d2, t1, tol) ||
         edges_touch_planed(t1.triangle, d1, t2, tol) || edges_touch_planed(t2.triangle, d2, t1, tol);
}

// The margin widens both boxes, so a gap must exceed twice the margin on some axis. With a margin
// of 0.1 and a box ending at 1, a box starting at 1.15 is kept and one starting at 1.3 is
// rejected.
bool box_gap_exceeds(const Triangle& t1, const Triangle& t2, double margin) {
  const auto lo = [](double a, double b, double c) { return nan_min(nan_min(a, b), c); };
  const auto hi = [](double a, double b, double c) { return nan_max(nan_max(a, b), c); };
  const std::array<std::array<double, 4>, 3> axes = {{
      {lo(t1.a.x, t1.b.x, t1.c.x), hi(t1.a.x, t1.b.x, t1.c.x), lo(t2.a.x, t2.b.x, t2.c.x), hi(t2.a.x, t2.b.x, t2.c.x)},
      {lo(t1.a.y, t1.b.y, t1.c.y), hi(t1.a.y, t1.b.y, t1.c.y), lo(t2.a.y, t2.b.y, t2.c.y), hi(t2.a.y, t2.b.y, t2.c.y)},
      {lo(t1.a.z, t1.b.z, t1.c.z), hi(t1.a.z, t1.b.z, t1.c.z), lo(t2.a.z, t2.b.z, t2.c.z), hi(t2.a.z, t2.b.z, t2.c.z)},
  }};
  // Each row holds the lower and upper bound of t1, then those of t2; the names unpacked here
  // depend on that order.
  for (const auto& [min1, max1, min2, max2] : axes) {
    if (max2 + margin < min1 - margin || max1 + margin < min2 - margin) return true;
  }
  return false;
}

}  // namespace

// Segments no longer than tol are handled as points first, so the divisions by r's and s's lengths
// further down only see real segments.
bool segments_touch_2d(Point2 p0, Point2 p1, Point2 q0, Point2 q1, double tol) {
  const Point2 r = p1 - p0, s = q1 - q0, w = q0 - p0;
  const double r_len = length_2d(r), s_len = length_2d(s);
  const bool p_short = r_len <= tol, q_short = s_len <= tol;
  if (p_short && q_short) {
    // With both segments this short, comparing their ends pair by pair is enough.
    return length_2d(q0 - p0) <= tol || length_2d(q1 - p0) <= tol || length_2d(q0 - p1) <= tol || length_2d(q1 - p1) <= tol;
  }
  if (p_short) {
    // u is the foot of p0 along q. It must fall within q, because the distance test measures to
    // the endless line.
    const double u = dot(s, p0 - q0) / length_sq_2d(s);
    return param_in_range(u) && distance_to_line(p0, q0, s, s_len) <= tol;
  }
  if (q_short) {
    const double t = dot(r, w) / length_sq_2d(r);
    return param_in_range(t) && distance_to_line(q0, p0, r, r_len) <= tol;
  }
  const double denom = cross(r, s);
  if (std::fabs(denom) / (r_len * s_len) > kParallelRatio) {
    // Solves p0 + t*r = q0 + u*s, with t tested first. For p from (0,0) to (2,0) and q from (1,-1)
    // to (1,1), denom is 4 and both positions are 0.5. Only the parameter slack applies here, not
    // tol.
    return param_in_range(cross(w, s) / denom) && param_in_range(cross(w, r) / denom);
  }
  // Parallel segments can meet only on a common line, so the angle between r and the offset w is
  // tested next. When q0 equals p0 the product is 0, and the divisor 1 lets the zero cross product
  // pass.
  const double w_r = length_2d(w) * r_len;
  if (std::fabs(cross(r, w)) / (w_r == 0 ? 1 : w_r) > kParallelRatio) return false;
  return collinear_segments_overlap(p0, r, q0, q1);
}

// Computes the plane only when the segment runs parallel, since the crossing test does without it.
// A triangle without a plane then counts as not touched.
bool segment_touches_triangle(Point3 p, Point3 q, const Triangle& t, double tol) {
  const Point3 dir = q - p;
  const double seg_len = length(dir);
  if (seg_len <= 1e-7) return point_in_triangle_3d(p, t, tol);
  const double longest = longest_edge(t);
  if (const std::optional<bool> crosses = segment_crosses(p, dir, seg_len, t, longest, tol)) return *crosses;
  const auto plane = triangle_plane(t);
  if (!plane) return false;
  return parallel_segment_touches(p, q, plane->distance(p), plane->distance(q), PlanedTriangle{t, *plane, longest},
                                  tol);
}

bool coplanar_triangles_overlap(const Triangle2& a, const Triangle2& b, double tol) {
  // Corner tests in both directions catch one triangle lying wholly inside the other, where no
  // edges meet.
  if (point_in_triangle_2d(a.a, b) || point_in_triangle_2d(a.b, b) || point_in_triangle_2d(a.c, b)) return true;
  if (point_in_triangle_2d(b.a, a) || point_in_triangle_2d(b.b, a) || point_in_triangle_2d(b.c, a)) return true;
  const std::array<std::array<Point2, 2>, 3> edges_a = {{{a.a, a.b}, {a.b, a.c}, {a.c, a.a}}};
  const std::array<std::array<Point2, 2>, 3> edges_b = {{{b.a, b.b}, {b.b, b.c}, {b.c, b.a}}};
  // Overlapping triangles can have all corners outside each other, as in a six-pointed star, so
  // the nine edge pairs are tested too.
  for (const auto& ea : edges_a)
    for (const auto& eb : edges_b)
      if (segments_touch_2d(ea[0], ea[1], eb[0], eb[1], tol)) return true;
  return false;
}

// Works at the caller's tolerance and without the box rejection that triangles_intersect does
// first.
bool triangle_pair_intersects(const Triangle& t1, const Triangle& t2, double tol) {
  const auto p1 = planed_triangle(t1);
  const auto p2 = planed_triangle(t2);
  if (!p1 || !p2) return false;
  // The distances cross over: t1's corners are measured from t2's plane and t2's from t1's.
  // Swapping the two arrays would pair corners with the wrong plane.
  return planed_pair_intersects(*p1, *p2, distances(p2->plane, t1), distances(p1->plane, t2), tol);
}

TriangleContact triangles_intersect(const Triangle& t1, const Triangle& t2) {
  const auto p1 = planed_triangle(t1);
  const auto p2 = planed_triangle(t2);
  if (!p1 || !p2) return TriangleContact::Disjoint;
  return triangles_intersect(*p1, *p2);
}

TriangleContact triangles_intersect(const PlanedTriangle& t1, const PlanedTriangle& t2) {
  const double l1 = t1.longest, l2 = t2.longest;
  // The larger of the two tolerances serves the pair, so the result does not depend on which
  // triangle comes first in choosing it.
  const double tol = nan_max(relative_tolerance(1e-7, l1), relative_tolerance(1e-7, l2));
  const double base = relative_tolerance(2e-5, nan_max(l1, l2));
  // The margin is at least as wide as ctol below, so the box test does not reject a pair for a gap
  // that the coplanar check would still accept.
  const double margin = base + 10 * tol;
  if (box_gap_exceeds(t1.triangle, t2.triangle, margin)) return TriangleContact::Disjoint;

  const auto d2 = distances(t1.plane, t2.triangle);
  const auto d1 = distances(t2.plane, t1.triangle);
  // The kind only labels a contact. Whether there is one is decided by the same test at the tight
  // tol in each case.
  const auto contact_as = [&](TriangleContact kind) {
    return planed_pair_intersects(t1, t2, d1, d2, tol) ? kind : TriangleContact::Disjoint;
  };
  if (all_within(d1, tol) && all_within(d2, tol)) return contact_as(TriangleContact::CoplanarOverlap);
  const double ctol = nan_max(base, 5 * tol);
  // Slightly separated or tilted pairs get the coplanar label through the wider ctol, provided the
  // normals agree. The absolute value accepts opposite windings, and for unit normals the bound
  // allows a tilt of about 0.026 degrees.
  if (all_within(d1, ctol) && all_within(d2, ctol) && std::fabs(dot(t1.plane.normal, t2.plane.normal)) > 0.9999999) {
    return contact_as(TriangleContact::CoplanarOverlap);
  }
  return contact_as(TriangleContact::Intersecting);
}

}  // namespace tessel
