// Grouping by normal, plane frames and the new-triangle soundness test.
#include "simplifier/plane_groups.h"

#include <cmath>

#include "predicates/triangle.h"

namespace tessel {

// Gathers triangles into groups by greedy first fit against each group's founding normal, so the
// result depends on the order of the input. plane_groups empties the output, then calls open for a
// normal that fits no group and join for one that does. The frame and soundness helpers keep no
// state.
void PlaneGroups::open(Point3 normal, std::uint32_t t) {
  normals_.push_back(normal);
  if (count_ == members_.size()) members_.emplace_back();
  members_[count_].clear();
  members_[count_].push_back(t);
  ++count_;
}

bool plane_groups(const MeshStructure& s, const TriangleNormals& normals, std::span<const std::uint32_t> triangles,
                  double cos_limit, PlaneGroups& out) {
  out.clear();
  bool every_normal = true;
  for (std::uint32_t t : triangles) {
    const std::optional<Point3> n = normals(s, t);
    if (!n) {
      every_normal = false;
      continue;
    }
    std::size_t g = 0;
    while (g < out.size() && !(dot(out.normal(g), *n) >= cos_limit)) ++g;
    if (g < out.size()) {
      out.join(g, t);
    } else {
      out.open(*n, t);
    }
  }
  return every_normal;
}

PlaneAxes plane_frame(Point3 n) {
  // The helper axis switches to y once n is within about 26 degrees of the x axis, which keeps the
  // cross product well away from zero.
  const Point3 h = std::fabs(n.x) > 0.9 ? Point3{0, 1, 0} : Point3{1, 0, 0};
  const Point3 u = normalize(cross(n, h));
  return {u, normalize(cross(n, u))};
}

std::optional<Point3> sound_unit_normal(Point3 a, Point3 b, Point3 c) {
  const Point3 m = cross(b - a, c - a);
  const double m_sq = length_sq(m);
  if (!(m_sq > 0)) return std::nullopt;
  const double m_len = std::sqrt(m_sq);
  const double longest = longest_edge(a, b, c);
  if (longest * relative_tolerance(1e-7, longest) >= m_len) return std::nullopt;
  return m / m_len;
}

}  // namespace tessel
