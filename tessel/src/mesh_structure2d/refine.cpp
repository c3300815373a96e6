// T-junction removal by fans.
#include "mesh_structure2d/refine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mesh_structure2d/split_candidates.h"

namespace tessel {

namespace {

using EdgeKey = std::pair<std::uint64_t, std::uint64_t>;

// The vertices found on each edge, repeats included, with the edges in the
// order in which they were first met.
struct EdgeGroups {
  // Refinement walks this list and not the map, whose iteration order depends on the hash. The
  // order of splits, and so the numbering of new slots, follows from it.
  std::vector<EdgeKey> keys;
  std::unordered_map<EdgeKey, std::vector<std::uint64_t>, SeededHash> vertices;
};

double refine_tolerance(const MeshStructure2d& structure) {
  // A tolerance of zero, below zero or NaN fails this test and falls through to one derived from
  // the box of the current vertices.
  if (structure.tolerance > 0) return structure.tolerance;
  const double inf = std::numeric_limits<double>::infinity();
  Point2 min{inf, inf};
  Point2 max{-inf, -inf};
  for (const Vertex2d& v : structure.vertices) {
    min = Point2{std::min(min.x, v.position.x), std::min(min.y, v.position.y)};
    max = Point2{std::max(max.x, v.position.x), std::max(max.y, v.position.y)};
  }
  return automatic_structure_tolerance(min, max);
}

EdgeGroups group_candidates(const std::vector<SplitCandidate>& candidates, SeededHash hash) {
  EdgeGroups groups{{}, std::unordered_map<EdgeKey, std::vector<std::uint64_t>, SeededHash>(0, hash)};
  for (const SplitCandidate& c : candidates) {
    // Ordering the ends puts both directions of an edge into one group: neighbours that see it as
    // 4-9 and 9-4 both file under (4, 9). The same vertex is then often listed twice, which
    // split_triangle filters out.
    const EdgeKey key{std::min(c.start, c.end), std::max(c.start, c.end)};
    auto [found, inserted] = groups.vertices.try_emplace(key);
    if (inserted) groups.keys.push_back(key);
    found->second.push_back(c.vertex);
  }
  return groups;
}

void remove_from(std::vector<std::uint64_t>& list, std::uint64_t value) {
  const auto found = std::find(list.begin(), list.end(), value);
  if (found != list.end()) list.erase(found);
}

void add_once(std::vector<std::uint64_t>& list, std::uint64_t value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

// Replaces triangle `slot` by the fan from its corner opposite the edge p-q
// through the split vertices; false when it is left as it is.
bool split_triangle(MeshStructure2d& structure, std::uint64_t slot, std::uint64_t p, std::uint64_t q,
                    const std::vector<std::uint64_t>& on_edge, double t) {
  if (!structure.triangles[slot]) return false;
  // A copy, because the slot is reset below and appending to the triangle array may move its
  // elements.
  const StructureTriangle2d triangle = *structure.triangles[slot];
  const std::array<std::uint64_t, 3>& v = triangle.vertices;

  std::uint64_t start = 0, end = 0, opp = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::uint64_t a = v[i];
    const std::uint64_t b = v[(i + 1) % 3];
    // The key's ends are sorted, so the triangle's own direction is recovered here. For corners
    // {7, 2, 5} and the key (2, 7), start is 7, end is 2 and opp is 5, which lets the fan keep the
    // winding.
    if ((a == p && b == q) || (a == q && b == p)) {
      start = a;
      end = b;
      opp = v[(i + 2) % 3];
      break;
    }
  }
  const Point2 origin = structure.vertices[start].position;
  const Point2 e = structure.vertices[end].position - origin;
  const double length2 = dot(e, e);
  if (length2 == 0) return false;

  std::vector<std::pair<double, std::uint64_t>> splits;
  for (std::size_t i = 0; i < on_edge.size(); ++i) {
    const std::uint64_t r = on_edge[i];
    if (std::find(on_edge.begin(), on_edge.begin() + static_cast<std::ptrdiff_t>(i), r) !=
        on_edge.begin() + static_cast<std::ptrdiff_t>(i)) {
      continue;
    }
    // The position along the edge, 0 at start and 1 at end: on an edge from (0, 0) to (10, 0), a
    // vertex at (2.5, 0) gives 25 / 100 = 0.25. Vertices at or beyond the ends are dropped, as
    // they would fold the fan back on itself.
    const double u = dot(structure.vertices[r].position - origin, e) / length2;
    if (1e-9 < u && u < 0.999999999) splits.emplace_back(u, r);
  }
  if (splits.empty()) return false;
  std::stable_sort(splits.begin(), splits.end(), [](const auto& l, const auto& r) { return l.first < r.first; });

  // The slot leaves the corners' lists before it is vacated, since those lists may name live
  // triangles only.
  for (const std::uint64_t corner : v) remove_from(structure.vertices[corner].triangles, slot);
  structure.triangles[slot].reset();

  std::vector<std::uint64_t> chain{start};
  for (const auto& split : splits) chain.push_back(split.second);
  chain.push_back(end);
  // Each consecutive pair of the chain forms a triangle with opp. The chain 7, 8, 2 with opp 5
  // gives {7, 8, 5} and {8, 2, 5}.
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const std::uint64_t r = chain[i];
    const std::uint64_t q2 = chain[i + 1];
    // The group also holds vertices found from the other side of the edge, and one of them can be
    // this triangle's own opposite corner. Pieces skipped here or as too thin are not replaced by
    // anything, yet the triangle still counts as split.
    if (q2 == opp || r == opp || r == q2) continue;
    if (too_thin_for_tolerance(structure.vertices[r].position, structure.vertices[q2].position,
                               structure.vertices[opp].position, t)) {
      continue;
    }
    const std::uint64_t added = structure.triangles.size();
    // The pieces inherit material and source triangle but carry no corner attributes.
    structure.triangles.push_back(
        StructureTriangle2d{std::nullopt, triangle.material, triangle.source_triangle, {r, q2, opp}});
    add_once(structure.vertices[r].triangles, added);
    add_once(structure.vertices[q2].triangles, added);
    add_once(structure.vertices[opp].triangles, added);
  }
  return true;
}

}  // namespace

std::uint64_t refine_structure2d(MeshStructure2d& structure, std::uint64_t max_passes) {
  if (max_passes == 0) return 0;
  const double t = refine_tolerance(structure);
  const PlaneVertexGrid grid(structure);
  std::uint64_t total = 0;
  for (std::uint64_t pass = 0; pass < max_passes; ++pass) {
    // The search is repeated in each pass because the fans bring new edges, which may have
    // vertices inside them too.
    const std::vector<SplitCandidate> candidates = collect_split_candidates(structure, grid, t);
    if (candidates.empty()) break;
    const EdgeGroups groups = group_candidates(candidates, structure.cell_map.hash_function());

    std::uint64_t replaced = 0;
    for (const EdgeKey& key : groups.keys) {
      const std::vector<std::uint64_t> on_edge = groups.vertices.find(key)->second;
      // The slots come as a separate list, so splitting may edit the vertices' triangle lists
      // during this loop. Pieces made for an earlier edge of the same pass are found here as well.
      for (const std::uint64_t slot : structure2d_edge_triangles(structure, key.first, key.second)) {
        if (split_triangle(structure, slot, key.first, key.second, on_edge, t)) ++replaced;
      }
    }
    total += replaced;
    // Candidates can remain that no split accepts. The structure is then unchanged, and another
    // pass would only repeat this one.
    if (replaced == 0) break;
  }
  return total;
}

}  // namespace tessel
