// Splitting a coplanar fragment by one triangle. Each edge plane contains its
// edge and the triangle's normal; its normal, (pj - pi) x n, points away from
// the triangle, so the triangle is the region on the non-positive side of
// all three.
#include "clip/coplanar_split.h"

#include <array>
#include <cmath>
#include <utility>

#include "clip/plane_split.h"

namespace tessel {
namespace {

// The cosine between the triangle's unit normal and the fragment's own
// normal, the sum of its fan triangles' (c0, cj, cj+1) area vectors; 0 when
// that sum is degenerate. The first three corners alone can lie on one line
// (an outline with a corner inside one of its edges, where a group's
// triangles meet) or turn against the polygon (a concave outline), and
// then gave no facing or the wrong one: the piece was kept as a coplanar
// face and the other operand's face on the same place as well.
double facing_cosine(Point3 unit_normal, const Fragment& fragment) {
  const std::vector<Corner>& c = fragment.corners;
  const Point3 c0 = c[0].position;
  Point3 f{};
  double reach = 0;
  for (std::size_t j = 1; j + 1 < c.size(); ++j) {
    f = f + cross(c[j].position - c0, c[j + 1].position - c0);
    reach = std::fmax(reach, length(c[j].position - c0));
  }
  reach = std::fmax(reach, length(c.back().position - c0));
  const double f_sq = length_sq(f);
  const double f_len = std::sqrt(f_sq);
  if (!(f_sq > 0) || relative_tolerance(1e-7, reach) * reach >= f_len) return 0;
  return dot(unit_normal, f) / f_len;
}

}  // namespace

void split_coplanar_fragment(const Triangle& triangle, Fragment fragment, const FragmentSource& source,
                             std::vector<Fragment>& out) {
  if (fragment.corners.size() < 3) {
    out.push_back(std::move(fragment));
    return;
  }
  const Point3 p0 = triangle.a, p1 = triangle.b, p2 = triangle.c;
  const Point3 normal = cross(p1 - p0, p2 - p0);
  const double normal_sq = length_sq(normal);
  const double normal_len = std::sqrt(normal_sq);
  const double longest = longest_edge(triangle);
  const double tolerance = relative_tolerance(1e-7, longest);
  if (!(normal_sq > 0) || tolerance * longest >= normal_len) {
    out.push_back(std::move(fragment));
    return;
  }
  const Point3 n = normal / normal_len;
  const std::array<std::optional<Plane>, 3> edge_planes{
      triangle_plane(p0, p1, p0 + n), triangle_plane(p1, p2, p1 + n), triangle_plane(p2, p0, p2 + n)};

  const double cosine = facing_cosine(n, fragment);
  const bool drop = (cosine > 0 && source.drop_coplanar_same) || (cosine < 0 && source.drop_coplanar_opposite);

  std::vector<Fragment> current, next;
  current.push_back(std::move(fragment));
  for (const std::optional<Plane>& plane : edge_planes) {
    if (!plane) continue;
    next.clear();
    for (Fragment& piece : current) push_split_by_plane(*plane, std::move(piece), next);
    std::swap(current, next);
  }

  for (Fragment& piece : current) {
    const std::optional<Point3> test_point = fragment_test_point(piece.corners);
    if (!test_point) continue;
    if (point_in_triangle_3d(*test_point, triangle, tolerance)) {
      if (drop) continue;
      piece.coplanar_kept = 1;
    }
    out.push_back(std::move(piece));
  }
}

}  // namespace tessel
