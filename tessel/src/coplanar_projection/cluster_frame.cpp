// Plane frames from a normal's smallest component, and cluster projection.
#include "coplanar_projection/cluster_frame.h"

#include <cmath>
#include <limits>

#include "predicates/vector.h"

namespace tessel {
namespace {

// Builds an orthonormal frame for a plane and maps triangles into it as 2-D records. The frame's
// box centre and half extent are measured along the axes from the given origin, so the axes must
// be set first; to_local then shifts and scales by them, and to_world undoes this for points on
// the plane through the origin.
Point3 unit_or(Point3 v, Point3 fallback) {
  const double s = length_sq(v);
  return s > 0 ? v / std::sqrt(s) : fallback;
}

}  // namespace

Point2 ClusterFrame::to_local(Point3 p) const {
  const Point3 d = p - origin;
  return {(dot(d, axes.axis_u) - center.x) / half_extent, (dot(d, axes.axis_v) - center.y) / half_extent};
}

Point3 ClusterFrame::to_world(Point2 q) const {
  return origin + axes.axis_u * (center.x + q.x * half_extent) + axes.axis_v * (center.y + q.y * half_extent);
}

PlaneFrame plane_frame_from_normal(Point3 n) {
  const double s = length_sq(n);
  const Point3 u = s > 0 ? n / std::sqrt(s) : Point3{0, 0, 1};
  const double ax = std::fabs(u.x), ay = std::fabs(u.y), az = std::fabs(u.z);
  // Crossing with the axis of the smallest component avoids a nearly parallel pair. For u = (0, 0,
  // 1) the tie goes to x, giving axis_u (0, -1, 0) and axis_v (1, 0, 0).
  const Point3 a = (ax <= ay && ax <= az) ? Point3{1, 0, 0} : (az < ay ? Point3{0, 0, 1} : Point3{0, 1, 0});
  const Point3 axis_u = unit_or(cross(a, u), {1, 0, 0});
  const Point3 axis_v = unit_or(cross(u, axis_u), {0, 1, 0});
  return {axis_u, axis_v, u};
}

ClusterFrame build_cluster_frame(Point3 normal, Point3 origin, std::span<const Point3> points) {
  ClusterFrame frame;
  frame.origin = origin;
  frame.axes = plane_frame_from_normal(normal);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double min_s = kInf, max_s = -kInf, min_t = kInf, max_t = -kInf;
  for (const Point3& p : points) {
    const double s = dot(p - origin, frame.axes.axis_u);
    const double t = dot(p - origin, frame.axes.axis_v);
    min_s = nan_min(min_s, s);
    max_s = nan_max(max_s, s);
    min_t = nan_min(min_t, t);
    max_t = nan_max(max_t, t);
  }
  // Without points the bounds are still infinite; they collapse to a zero box at the origin.
  if (!std::isfinite(min_s)) min_s = max_s = min_t = max_t = 0;
  frame.center = {(min_s + max_s) * 0.5, (min_t + max_t) * 0.5};
  // One scale for both axes preserves shape: a 6 by 2 box gives 3, so the shorter side spans -1/3
  // to 1/3.
  const double h = std::max((max_s - min_s) * 0.5, (max_t - min_t) * 0.5);
  frame.half_extent = h > 1e-12 ? h : 1e-12;
  return frame;
}

std::vector<Triangle2d> project_cluster_triangles(const Mesh& mesh, std::span<const std::uint32_t> triangles,
                                                  const ClusterFrame& frame) {
  std::vector<Triangle2d> records;
  records.reserve(triangles.size());
  for (const std::uint32_t k : triangles) {
    const TriangleIndices& v = mesh.triangles[k];
    Triangle2d record;
    for (std::size_t i = 0; i < 3; ++i) record.corners[i] = {frame.to_local(mesh.positions[v[i]]), v[i]};
    record.source_triangle = k;
    records.push_back(record);
  }
  return records;
}

}  // namespace tessel
