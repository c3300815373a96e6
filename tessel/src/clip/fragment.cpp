// Corners from mesh vertices, the test point of a piece and corner reversal.
#include "clip/fragment.h"

#include <algorithm>

#include "predicates/triangle.h"

namespace tessel {

Corner corner_from_vertex(const Mesh& mesh, std::uint64_t vertex, std::span<const std::uint32_t> material_map) {
  CornerAttributes attributes;
  // A mesh without vertex materials gives index 0, which still goes through the map below, so a
  // map starting with 5 turns it into 5.
  attributes.material = mesh.vertex_materials ? (*mesh.vertex_materials)[vertex] : 0;
  if (attributes.material < material_map.size()) attributes.material = material_map[attributes.material];
  if (mesh.normals) attributes.normal = (*mesh.normals)[vertex];
  if (mesh.uvs) attributes.uv = (*mesh.uvs)[vertex];
  return Corner{attributes, mesh.positions[vertex]};
}

std::optional<Point3> fragment_test_point(std::span<const Corner> corners) {
  const std::size_t n = corners.size();
  if (n < 3) return std::nullopt;
  bool any_proper = false;
  // One proper fan triangle is enough, so the scan stops there; four corners test (0, 1, 2), then
  // (0, 2, 3) if the first is degenerate.
  for (std::size_t j = 1; j + 1 < n && !any_proper; ++j) {
    any_proper = !is_degenerate_triangle(corners[0].position, corners[j].position, corners[j + 1].position);
  }
  if (!any_proper) return std::nullopt;
  return corner_mean(corners);
}

// Corners weigh equally, not by area: a 2 x 2 square gives (1, 1), and an extra corner at (1, 0)
// moves that to (1, 0.8), still inside because the piece is convex. An empty span would give NaN.
Point3 corner_mean(std::span<const Corner> corners) {
  Point3 sum{};
  for (const Corner& c : corners) sum = sum + c.position;
  return sum * (1.0 / static_cast<double>(corners.size()));
}

std::vector<Corner> reverse_corners(std::span<const Corner> corners) {
  std::vector<Corner> reversed(corners.begin(), corners.end());
  reverse_corners_in_place(reversed);
  return reversed;
}

void reverse_corners_in_place(std::span<Corner> corners) {
  std::reverse(corners.begin(), corners.end());
  for (Corner& c : corners) {
    // Reversed order turns the facing over, so stored normals must follow; corners without
    // attributes or a normal only change place.
    if (c.attributes && c.attributes->normal) {
      const Point3 n = *c.attributes->normal;
      c.attributes->normal = Point3{-n.x, -n.y, -n.z};
    }
  }
}

}  // namespace tessel
