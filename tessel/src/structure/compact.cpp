// Turning a structure back into a mesh, compacting away what was removed.
#include <algorithm>

#include "structure/mesh_structure.h"

namespace tessel {

namespace {

// Keeps the entries of used vertices, in their old order.
template <typename T>
void keep_used(std::vector<T>& list, const std::vector<bool>& used) {
  std::size_t kept = 0;
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (used[k]) list[kept++] = std::move(list[k]);
  }
  list.resize(kept);
}

void compact(MeshStructure& s) {
  std::size_t kept = 0;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (!is_removed(s, t)) s.triangles[kept++] = s.triangles[t];
  }
  s.triangles.resize(kept);
  std::fill(s.removed.begin(), s.removed.end(), 0);
  s.removed_count = 0;

  std::vector<bool> used(s.positions.size(), false);
  for (const TriangleIndices& c : s.triangles)
    for (std::uint32_t v : c) used[v] = true;
  std::vector<std::uint32_t> new_id(s.positions.size(), 0);
  std::uint32_t next = 0;
  for (std::size_t k = 0; k < used.size(); ++k) {
    if (used[k]) new_id[k] = next++;
  }
  keep_used(s.positions, used);
  if (s.vertex_materials) keep_used(*s.vertex_materials, used);
  if (s.normals) keep_used(*s.normals, used);
  if (s.uvs) keep_used(*s.uvs, used);
  for (TriangleIndices& c : s.triangles)
    for (std::uint32_t& v : c) v = new_id[v];

  update_bounds_and_weld(s);
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) link_triangle(s, t);
}

}  // namespace

Mesh structure_to_mesh(MeshStructure& s) {
  if (s.removed_count > 0) compact(s);
  Mesh mesh;
  mesh.triangles = s.triangles;
  mesh.positions = s.positions;
  mesh.materials = s.materials;
  mesh.vertex_materials = s.vertex_materials;
  mesh.normals = s.normals;
  mesh.uvs = s.uvs;
  return mesh;
}

}  // namespace tessel
