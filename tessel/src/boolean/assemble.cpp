// Assembling a step's result mesh in one pass, all room reserved up front.
#include "boolean/assemble.h"

#include <cmath>
#include <optional>

#include "predicates/triangle.h"

namespace tessel {
namespace {

// The unit normal of the first three corners by the plane rule, computed
// only when normals are wanted.
std::optional<Point3> fragment_normal(const std::vector<Corner>& corners) {
  const Point3 p0 = corners[0].position, p1 = corners[1].position, p2 = corners[2].position;
  const Point3 n = cross(p1 - p0, p2 - p0);
  const double n_sq = length_sq(n);
  const double n_len = std::sqrt(n_sq);
  const double longest = longest_edge(p0, p1, p2);
  if (!(n_sq > 0) || !(n_len > relative_tolerance(1e-7, longest) * longest)) return std::nullopt;
  return n / n_len;
}

}  // namespace

Mesh assemble_boolean_result(std::vector<Json> materials, std::vector<Fragment> fragments, ResultLists lists) {
  Mesh mesh;
  mesh.materials = std::move(materials);
  if (lists.no_vertex_materials && mesh.materials.size() > 1) mesh.materials.resize(1);
  const std::size_t corners = 3 * fragments.size();
  mesh.positions.reserve(corners);
  mesh.triangles.reserve(fragments.size());
  if (lists.has_normals) mesh.normals.emplace().reserve(corners);
  if (lists.has_uvs) mesh.uvs.emplace().reserve(corners);
  if (!lists.no_vertex_materials) mesh.vertex_materials.emplace().reserve(corners);

  for (Fragment& fragment : fragments) {
    if (fragment.corners.size() < 3) continue;
    std::optional<Point3> own_normal;
    if (mesh.normals) own_normal = fragment_normal(fragment.corners);
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (int k = 0; k < 3; ++k) {
      const Corner& c = fragment.corners[k];
      const std::optional<CornerAttributes>& a = c.attributes;
      mesh.positions.push_back(c.position);
      if (mesh.vertex_materials) mesh.vertex_materials->push_back(a ? a->material : 0);
      if (mesh.normals) {
        mesh.normals->push_back(a && a->normal ? *a->normal : (own_normal ? *own_normal : Point3{}));
      }
      if (mesh.uvs) mesh.uvs->push_back(a && a->uv ? *a->uv : Uv{0, 0});
    }
    mesh.triangles.push_back({base, base + 1, base + 2});
  }
  return mesh;
}

}  // namespace tessel
