// One-ring questions on a structure: neighbours, triangles on an edge, the
// closed-fan test and triangle normals.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "predicates/triangle.h"
#include "structure/mesh_structure.h"

namespace tessel {

namespace {

bool contains(const std::vector<std::uint32_t>& list, std::uint32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Counts, per welded neighbour of w, the live triangles of w that use it, in
// whatever storage the caller gives; false when the storage ran full.
template <typename Counts>
bool count_fan_neighbours(const MeshStructure& s, std::uint32_t w, Counts& counts) {
  // Counts go up per corner, not per triangle, so a triangle with two corners on the same
  // neighbour adds two to it. On a false return the counts are partial and must be dropped.
  for (std::uint32_t t : s.welded[w].incident) {
    if (is_removed(s, t)) continue;
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t v = welded_corner(s, t, corner);
      if (v == w) continue;
      if (!counts.add(v)) return false;
    }
  }
  return true;
}

// Up to 24 neighbours are counted without allocating; the simplifier asks
// this of many vertices.
struct FixedCounts {
  std::array<std::pair<std::uint32_t, std::uint32_t>, 24> slots;
  std::size_t size = 0;

  bool add(std::uint32_t v) {
    for (std::size_t i = 0; i < size; ++i) {
      if (slots[i].first == v) {
        ++slots[i].second;
        return true;
      }
    }
    // The check follows the search, so with 24 slots taken a known neighbour still counts and only
    // a 25th distinct one fails.
    if (size == slots.size()) return false;
    slots[size++] = {v, 1};
    return true;
  }
  auto counted() const { return std::span(slots.data(), size); }
};

struct GrowingCounts {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> slots;

  bool add(std::uint32_t v) {
    for (auto& slot : slots) {
      if (slot.first == v) {
        ++slot.second;
        return true;
      }
    }
    slots.emplace_back(v, 1);
    return true;
  }
  auto counted() const { return std::span(slots); }
};

// The empty case is tested apart because all_of holds for an empty range, which would pass a
// vertex without live triangles. Four triangles closed around a vertex give four neighbours with
// count 2; taking one triangle away leaves two of them at 1.
bool every_count_is_two(std::span<const std::pair<std::uint32_t, std::uint32_t>> counts) {
  return !counts.empty() && std::all_of(counts.begin(), counts.end(), [](const auto& c) { return c.second == 2; });
}

}  // namespace

void vertex_neighbours(const MeshStructure& s, std::uint32_t w, std::vector<std::uint32_t>& out) {
  out.clear();
  // No removal test here: remove_triangle unlinks what it marks, so the incident lists hold live
  // triangles. Neighbours come out in the order first met.
  for (std::uint32_t t : s.welded[w].incident) {
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t v = welded_corner(s, t, corner);
      if (v != w && !contains(out, v)) out.push_back(v);
    }
  }
}

void triangles_on_edge(const MeshStructure& s, std::uint32_t a, std::uint32_t b, std::vector<std::uint32_t>& out) {
  out.clear();
  const auto& list_a = s.welded[a].incident;
  const auto& list_b = s.welded[b].incident;
  // The choice also sets the output order, which follows the shorter incident list, or that of a
  // when both are equally long.
  const bool walk_b = list_a.size() > list_b.size();
  const auto& walked = walk_b ? list_b : list_a;
  const auto& other = walk_b ? list_a : list_b;
  for (std::uint32_t t : walked) {
    if (contains(other, t) && !is_removed(s, t)) out.push_back(t);
  }
}

bool is_closed_fan_vertex(const MeshStructure& s, std::uint32_t w) {
  FixedCounts fixed;
  if (count_fan_neighbours(s, w, fixed)) return every_count_is_two(fixed.counted());
  // Counting starts over from the first triangle; add never fails here, so the result needs no
  // check.
  GrowingCounts growing;
  count_fan_neighbours(s, w, growing);
  return every_count_is_two(growing.counted());
}

std::optional<Point3> structure_triangle_normal(const MeshStructure& s, std::uint32_t t) {
  const TriangleIndices& c = s.triangles[t];
  const Point3 p0 = s.positions[c[0]], p1 = s.positions[c[1]], p2 = s.positions[c[2]];
  const Point3 n = cross(p1 - p0, p2 - p0);
  const double n_sq = length_sq(n);
  // Written as a negation so that a NaN length is turned away along with zero.
  if (!(n_sq > 0)) return std::nullopt;
  const double n_len = std::sqrt(n_sq);
  const double longest = longest_edge(p0, p1, p2);
  // The cross product's length is the longest edge times the height over it, so this turns away
  // triangles whose height is within the tolerance. With a longest edge of 2 and n_len 1, the
  // height compared is 0.5.
  if (relative_tolerance(1e-7, longest) * longest >= n_len) return std::nullopt;
  return n / n_len;
}

}  // namespace tessel
