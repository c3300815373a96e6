// The degenerate-triangle repair: collapsed removal, short-edge merge and
// cap split.
#include "fixer/degenerate_repair.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "analyzer/triangle_quality.h"
#include "predicates/triangle.h"
#include "structure/edits.h"

namespace tessel {

namespace {

// The edge normal of corners q, or none when the triangle is degenerate by
// the plane rule.
std::optional<Point3> sound_normal(const std::array<Point3, 3>& q) {
  const Point3 n = cross(q[1] - q[0], q[2] - q[0]);
  const double n_sq = length_sq(n);
  // The negated comparison also turns away a NaN length, which would pass a plain `<= 0` test.
  if (!(n_sq > 0)) return std::nullopt;
  const double longest = longest_edge(q[0], q[1], q[2]);
  // The length of n is twice the area, which is the longest edge times the height over it, so this
  // bounds the height by a tolerance that depends on the longest edge.
  if (std::sqrt(n_sq) <= relative_tolerance(1e-7, longest) * longest) return std::nullopt;
  return n;
}

// True when moving `remove` onto `keep` reverses a triangle of `remove` that
// is sound before and after the move.
bool merge_flips_a_triangle(const MeshStructure& s, std::uint32_t keep, std::uint32_t remove) {
  const Point3 target = s.welded[keep].position;
  for (std::uint32_t t : s.welded[remove].incident) {
    if (is_removed(s, t)) continue;
    std::array<Point3, 3> before, after;
    bool touches_keep = false;
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t w = welded_corner(s, t, corner);
      touches_keep = touches_keep || w == keep;
      // These are the triangle's own vertex positions, not the welded ones, so only the moved
      // corner differs between the two normals.
      before[corner] = s.positions[s.triangles[t][corner]];
      after[corner] = w == remove ? target : before[corner];
    }
    // A triangle with both ends collapses in the merge and has no normal afterwards to compare.
    if (touches_keep) continue;
    const std::optional<Point3> n_before = sound_normal(before), n_after = sound_normal(after);
    // A degenerate triangle has no dependable direction, so it cannot block the merge.
    if (!n_before || !n_after) continue;
    if (dot(*n_before, *n_after) / (length(*n_before) * length(*n_after)) < 0) return true;
  }
  return false;
}

// Whether moving `remove` onto `keep` takes it farther than `reach` off the
// plane of one of its triangles as they lie after the move.
bool merge_leaves_a_plane(const MeshStructure& s, std::uint32_t keep, std::uint32_t remove, double reach) {
  const Point3 from = s.welded[remove].position, target = s.welded[keep].position;
  for (std::uint32_t t : s.welded[remove].incident) {
    if (is_removed(s, t)) continue;
    std::array<Point3, 3> after;
    bool touches_keep = false;
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t w = welded_corner(s, t, corner);
      touches_keep = touches_keep || w == keep;
      after[corner] = w == remove ? target : s.welded[w].position;
    }
    if (touches_keep) continue;
    const std::optional<Point3> n = sound_normal(after);
    // The target lies in the plane after the move, so the dot product over |n| is the distance of
    // the old position from it. With n = (0, 0, 2), a position 0.3 above and a reach of 0.25, 0.6
    // > 0.5 answers true.
    if (n && std::fabs(dot(*n, from - target)) > reach * length(*n)) return true;
  }
  return false;
}

// Edge e of a triangle runs from corner e to corner (e + 1) mod 3.
int shortest_edge(const std::array<double, 3>& sq) {
  // Ties go to the lower index: squared lengths {4, 1, 1} give edge 1.
  if (sq[2] < std::min(sq[0], sq[1])) return 2;
  return sq[1] < sq[0] ? 1 : 0;
}

int longest_edge_index(const std::array<double, 3>& sq) {
  if (sq[2] > std::max(sq[0], sq[1])) return 2;
  return sq[1] > sq[0] ? 1 : 0;
}

}  // namespace

bool merge_vertices(MeshStructure& s, std::uint32_t keep, std::uint32_t remove) {
  if (keep == remove) return false;
  if (s.welded[keep].merged || s.welded[remove].merged) return false;
  if (merge_flips_a_triangle(s, keep, remove)) return false;
  // The checks above only read, so a merge they refuse leaves the structure untouched.
  return collapse_edge(s, keep, remove);
}

std::uint64_t fix_degenerate_triangles(MeshStructure& s, double tolerance) {
  const std::vector<std::uint32_t> candidates = find_degenerate_triangles(s);
  std::uint64_t repairs = 0;
  std::vector<std::uint32_t> across;
  for (std::uint32_t c : candidates) {
    // The list was made before any repair, so an earlier one may have removed or collapsed this
    // triangle; its state and corners are read afresh.
    if (is_removed(s, c)) continue;
    if (is_collapsed_triangle(s, c)) {
      remove_triangle(s, c);
      ++repairs;
      continue;
    }
    const std::array<std::uint32_t, 3> w = {welded_corner(s, c, 0), welded_corner(s, c, 1), welded_corner(s, c, 2)};
    std::array<double, 3> sq;
    for (int e = 0; e < 3; ++e) sq[e] = length_sq(s.welded[w[(e + 1) % 3]].position - s.welded[w[e]].position);

    if (tolerance * tolerance >= std::min({sq[0], sq[1], sq[2]})) {
      const int e = shortest_edge(sq);
      const std::uint32_t a = w[e], b = w[(e + 1) % 3];
      // The end with the longer incident list stays, and on a tie a does.
      const bool b_busier = s.welded[b].incident.size() > s.welded[a].incident.size();
      if (merge_vertices(s, b_busier ? b : a, b_busier ? a : b)) ++repairs;
      // A refused merge is not counted, and the triangle stays as it is rather than being tried as
      // a cap.
      continue;
    }

    const int e = longest_edge_index(sq);
    const std::uint32_t a = w[e], b = w[(e + 1) % 3];
    const std::uint32_t apex = w[(e + 2) % 3];
    // The cap goes first so that it is not listed among the triangles to split at its own apex.
    // Splitting those across puts new triangles on a-apex and apex-b, the two edges the cap leaves
    // open.
    remove_triangle(s, c);
    triangles_on_edge(s, a, b, across);
    for (std::uint32_t t : across) split_triangle_on_edge(s, t, a, b, std::span(&apex, 1));
    ++repairs;
  }
  return repairs;
}

std::uint64_t merge_short_edges(MeshStructure& s, double tolerance) {
  std::uint64_t merges = 0;
  std::vector<std::uint32_t> on_edge, around_a, around_b;
  const auto count = static_cast<std::uint32_t>(s.triangles.size());
  for (std::uint32_t t = 0; t < count; ++t) {
    // A merge can remove t or change its corners, so both are read again for each edge.
    for (int e = 0; e < 3 && !is_removed(s, t); ++e) {
      const std::uint32_t a = welded_corner(s, t, e), b = welded_corner(s, t, (e + 1) % 3);
      if (a == b || !(length_sq(s.welded[a].position - s.welded[b].position) <= tolerance * tolerance)) continue;
      triangles_on_edge(s, a, b, on_edge);
      if (on_edge.size() != 2) continue;
      vertex_neighbours(s, a, around_a);
      vertex_neighbours(s, b, around_b);
      // A further common neighbour v would have its edges to a and b fall together, two triangles
      // each making four on one edge. At a third corner the collapsing triangle drops out of both,
      // which leaves two.
      const auto shared = std::count_if(around_a.begin(), around_a.end(), [&](std::uint32_t v) {
        return std::find(around_b.begin(), around_b.end(), v) != around_b.end();
      });
      if (shared != 2) continue;
      // With a tolerance of 0.1, a step of 0.08 square to a neighbouring plane is short enough to
      // merge but stays, being over 0.05.
      if (merge_leaves_a_plane(s, std::min(a, b), std::max(a, b), tolerance / 2)) continue;
      if (merge_vertices(s, std::min(a, b), std::max(a, b))) ++merges;
    }
  }
  return merges;
}

}  // namespace tessel
