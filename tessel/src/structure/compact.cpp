// Turning a structure back into a mesh, compacting away what was removed.
#include <algorithm>
#include <utility>

#include "parallel.h"
#include "structure/compact.h"
#include "structure/mesh_structure.h"

namespace tessel {

namespace {

constexpr std::size_t kCompactBlock = 4096;

// The entries of used vertices, in their old order: entry k moves to
// new_id[k].
template <typename T>
void keep_used(std::vector<T>& list, const std::vector<std::uint8_t>& used, const std::vector<std::uint32_t>& new_id,
               std::size_t kept) {
  std::vector<T> compacted(kept);
  parallel_for_indexed(list.size(), [&](std::size_t k) {
    if (used[k] != 0) compacted[new_id[k]] = std::move(list[k]);
  });
  list = std::move(compacted);
}

// Drops the removed triangles and the vertices no remaining triangle uses,
// renumbering the rest in order; welds nothing.
void drop_removed(MeshStructure& s) {
  std::size_t kept = 0;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (!is_removed(s, t)) s.triangles[kept++] = s.triangles[t];
  }
  s.triangles.resize(kept);
  std::fill(s.removed.begin(), s.removed.end(), 0);
  s.removed_count = 0;

  const std::size_t n = s.positions.size();
  std::vector<std::uint8_t> used(n, 0);
  for (const TriangleIndices& c : s.triangles)
    for (std::uint32_t v : c) used[v] = 1;
  // New ids in old order: each block counts its used vertices, and numbers
  // them from the count of the blocks before.
  const std::size_t blocks = (n + kCompactBlock - 1) / kCompactBlock;
  std::vector<std::uint32_t> bases = parallel_map_indexed(blocks + 1, [&](std::size_t b) {
    std::uint32_t count = 0;
    for (std::size_t k = b * kCompactBlock; k < std::min(n, (b + 1) * kCompactBlock); ++k) count += used[k];
    return count;
  });
  std::uint32_t next = 0;
  for (std::uint32_t& base : bases) {
    const std::uint32_t count = base;
    base = next;
    next += count;
  }
  std::vector<std::uint32_t> new_id(n, 0);
  parallel_for_indexed(blocks, [&](std::size_t b) {
    std::uint32_t id = bases[b];
    for (std::size_t k = b * kCompactBlock; k < std::min(n, (b + 1) * kCompactBlock); ++k) {
      if (used[k] != 0) new_id[k] = id++;
    }
  });
  keep_used(s.positions, used, new_id, next);
  if (s.vertex_materials) keep_used(*s.vertex_materials, used, new_id, next);
  if (s.normals) keep_used(*s.normals, used, new_id, next);
  if (s.uvs) keep_used(*s.uvs, used, new_id, next);
  parallel_for_indexed(s.triangles.size(), [&](std::size_t t) {
    for (std::uint32_t& v : s.triangles[t]) v = new_id[v];
  });
}

}  // namespace

void compact_structure(MeshStructure& s) {
  drop_removed(s);
  update_bounds_and_weld(s);
  link_live_triangles(s);
}

Mesh structure_to_mesh(MeshStructure& s) {
  if (s.removed_count > 0) compact_structure(s);
  Mesh mesh;
  mesh.triangles = s.triangles;
  mesh.positions = s.positions;
  mesh.materials = s.materials;
  mesh.vertex_materials = s.vertex_materials;
  mesh.normals = s.normals;
  mesh.uvs = s.uvs;
  return mesh;
}

Mesh take_mesh(MeshStructure&& s) {
  if (s.removed_count > 0) {
    drop_removed(s);
    weld_positions(s);
  }
  Mesh mesh;
  mesh.triangles = std::move(s.triangles);
  mesh.positions = std::move(s.positions);
  mesh.materials = std::move(s.materials);
  mesh.vertex_materials = std::move(s.vertex_materials);
  mesh.normals = std::move(s.normals);
  mesh.uvs = std::move(s.uvs);
  return mesh;
}

}  // namespace tessel
