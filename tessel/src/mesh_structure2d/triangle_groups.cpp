// Edge matching and grouping by a disjoint-set forest.
#include "mesh_structure2d/triangle_groups.h"

#include <cmath>
#include <unordered_map>

namespace tessel {

namespace {

// Live triangles that share an edge are compared by material, then by corner normals and texture
// coordinates as far as the match level asks, and joined in a disjoint-set forest when they agree.
// The grouping runs in two passes: every union is made first, then the slots are scanned in
// ascending order to collect members by root. Group order therefore follows the lowest slot of
// each group, not the root the forest happened to keep.
constexpr double kNormalDotMin = 0.9998477;
constexpr double kUvSlack = 1e-6;

// Falls through to corner 2 without a check, so x must be a vertex of the triangle and
// corner_attributes must be present.
const CornerAttributes2d& corner_on(const StructureTriangle2d& triangle, std::uint64_t x) {
  const std::size_t corner = triangle.vertices[0] == x ? 0 : triangle.vertices[1] == x ? 1 : 2;
  return (*triangle.corner_attributes)[corner];
}

bool normals_match(const std::optional<Point3>& n, const std::optional<Point3>& m) {
  if (!n && !m) return true;
  if (!n || !m) return false;
  // The dot product is not normalised, so the bound acts as an angle limit only for unit normals.
  return n->x * m->x + n->y * m->y + n->z * m->z >= kNormalDotMin;
}

bool uvs_match(const std::optional<std::array<double, 2>>& a, const std::optional<std::array<double, 2>>& b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  return std::fabs((*a)[0] - (*b)[0]) <= kUvSlack && std::fabs((*a)[1] - (*b)[1]) <= kUvSlack;
}

std::uint64_t find_root(std::vector<std::uint64_t>& parent, std::uint64_t x) {
  while (parent[x] != x) {
    // Path halving: with parents 1→2→3→3, looking up 1 relinks it straight to 3.
    parent[x] = parent[parent[x]];
    x = parent[x];
  }
  return x;
}

}  // namespace

bool triangles_match_across_edge(const MeshStructure2d& structure, std::uint64_t t, std::uint64_t u,
                                 std::uint64_t a, std::uint64_t b) {
  const std::uint8_t level = structure.match_level;
  if (level == 0) return true;
  const StructureTriangle2d& first = *structure.triangles[t];
  const StructureTriangle2d& second = *structure.triangles[u];
  if (first.material != second.material) return false;
  if (level == 1) return true;
  // A triangle without attributes matches any neighbour of its material, while a single absent
  // normal fails against a present one.
  if (!first.corner_attributes || !second.corner_attributes) return true;
  for (const std::uint64_t x : {a, b}) {
    if (!normals_match(corner_on(first, x).normal, corner_on(second, x).normal)) return false;
  }
  if (level != 3) return true;
  for (const std::uint64_t x : {a, b}) {
    if (!uvs_match(corner_on(first, x).uv, corner_on(second, x).uv)) return false;
  }
  return true;
}

std::vector<std::vector<std::uint64_t>> group_structure2d_triangles(const MeshStructure2d& structure) {
  const std::uint64_t slots = structure.triangles.size();
  std::vector<std::uint64_t> parent(slots);
  for (std::uint64_t i = 0; i < slots; ++i) parent[i] = i;

  std::vector<std::uint64_t> across;
  for (std::uint64_t t = 0; t < slots; ++t) {
    if (!structure.triangles[t]) continue;
    const std::array<std::uint64_t, 3>& v = structure.triangles[t]->vertices;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::uint64_t a = v[i];
      const std::uint64_t b = v[(i + 1) % 3];
      structure2d_edge_triangles(structure, a, b, across);
      for (const std::uint64_t u : across) {
        if (u == t || !triangles_match_across_edge(structure, t, u, a, b)) continue;
        const std::uint64_t root_t = find_root(parent, t);
        const std::uint64_t root_u = find_root(parent, u);
        // Each shared edge is met from both triangles; the second visit finds equal roots and
        // changes nothing.
        if (root_t != root_u) parent[root_t] = root_u;
      }
    }
  }

  std::vector<std::vector<std::uint64_t>> groups;
  std::unordered_map<std::uint64_t, std::uint64_t, SeededHash> group_of_root(0, structure.cell_map.hash_function());
  for (std::uint64_t t = 0; t < slots; ++t) {
    if (!structure.triangles[t]) continue;
    const std::uint64_t root = find_root(parent, t);
    // groups.size() is the index the new group will get, so a root's first slot opens its group.
    const auto [found, inserted] = group_of_root.try_emplace(root, groups.size());
    if (inserted) groups.emplace_back();
    groups[found->second].push_back(t);
  }
  return groups;
}

}  // namespace tessel
