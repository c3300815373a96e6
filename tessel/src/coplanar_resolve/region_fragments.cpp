// Region tiling into attributed fragments.
#include "coplanar_resolve/region_fragments.h"

#include <cmath>

#include "predicates/triangle.h"

namespace tessel {

// Triangulates the loops in 2-D, fixes each triangle's winding there, and only then lifts the
// corners through the attribute index, so one failed triangulation yields no fragments at all.
std::optional<std::vector<Fragment>> rebuild_region_triangles(std::span<const Loop2> loops,
                                                              const CoplanarAttributeIndex& index,
                                                              std::int32_t orientation) {
  if (loops.empty()) return std::vector<Fragment>{};
  const std::optional<std::vector<RegionTriangle>> triangles = reconstruct_region(loops, 0);
  if (!triangles) return std::nullopt;
  std::vector<Fragment> fragments;
  for (const RegionTriangle& t : *triangles) {
    const Point2 a = t[0], b = t[1], c = t[2];
    // Signed area, positive for counter-clockwise: (0,0), (1,0), (0,1) gives 0.5.
    const double s = ((a.x * b.y - a.y * b.x) + (b.x * c.y - b.y * c.x) + (a.y * c.x - a.x * c.y)) / 2;
    // Without a usable sign there is no winding to compare with the orientation.
    if (s == 0 || std::isnan(s)) continue;
    // With orientation -1 and s = 0.5 the order is not kept, and the corners come out as a, c, b.
    const bool keep_order = orientation > 0 ? s > 0 : s < 0;
    const Point2 second = keep_order ? b : c;
    const Point2 third = keep_order ? c : b;
    Fragment fragment;
    fragment.corners = {coplanar_attributes_apply(index, a.x, a.y),
                        coplanar_attributes_apply(index, second.x, second.y),
                        coplanar_attributes_apply(index, third.x, third.y)};
    // Tested again on the lifted positions, since a triangle with area in the frame can still
    // collapse in 3-D.
    if (is_degenerate_triangle(fragment.corners[0].position, fragment.corners[1].position,
                               fragment.corners[2].position)) {
      continue;
    }
    fragments.push_back(std::move(fragment));
  }
  return fragments;
}

// Appends without clearing, so resolve_plane can gather both operands into one list; a vertex
// shared by several triangles is repeated.
void collect_triangle_positions(const Mesh& mesh, std::span<const std::uint32_t> triangles, std::vector<Point3>& out) {
  for (const std::uint32_t t : triangles) {
    for (const std::uint32_t v : mesh.triangles[t]) out.push_back(mesh.positions[v]);
  }
}

}  // namespace tessel
