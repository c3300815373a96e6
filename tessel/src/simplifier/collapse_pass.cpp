// One collapse pass of the simplifier: over the welded vertices in id order,
// each closed-fan vertex i absorbs the first neighbours d whose edge may go.
// There is no cost ordering: the first acceptable edge in sweep order is
// collapsed, always keeping i and removing d.
//
// The tests of every vertex that may have changed run first, all at once on
// the data-parallel pool, against the structure as the pass finds it; the
// walk in id order then skips the vertices that offer no collapse and whose
// surroundings no collapse of the walk has touched. The walk makes the same
// collapses as testing every vertex in turn, whatever the number of threads.
// Both read triangle normals from the run's table, which each collapse
// brings up to date for the triangles whose corners it moved.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "fixer/sliver_folds.h"
#include "parallel.h"
#include "simplifier/edit_stamps.h"
#include "simplifier/simplifier.h"

namespace tessel {

namespace {

bool list_contains(const std::vector<std::uint32_t>& list, std::uint32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The edge (i, d) carries exactly two triangles with normals.
bool has_two_sound_triangles(const MeshStructure& s, const TriangleNormals& normals,
                             const std::vector<std::uint32_t>& on_edge) {
  const auto sound =
      std::count_if(on_edge.begin(), on_edge.end(), [&](std::uint32_t t) { return normals(s, t).has_value(); });
  return sound == 2;
}


// The welded corners of t once d sits at i.
std::array<std::uint32_t, 3> corners_after(const MeshStructure& s, std::uint32_t t, std::uint32_t i, std::uint32_t d) {
  std::array<std::uint32_t, 3> w{};
  for (int corner = 0; corner < 3; ++corner) {
    const std::uint32_t v = welded_corner(s, t, corner);
    w[corner] = v == d ? i : v;
  }
  return w;
}

std::optional<Point3> normal_of(const MeshStructure& s, const std::array<std::uint32_t, 3>& w) {
  return sound_unit_normal(s.welded[w[0]].position, s.welded[w[1]].position, s.welded[w[2]].position);
}

// Every triangle of d that moves with it (not on the edge) had a sound
// normal and keeps it sound and within the cosine limit when d sits at i's
// position, and d's old position lies within max_move of its new plane. A
// triangle without a normal has no turn to test: moved, it could come out
// facing either way.
bool moving_triangles_hold(const MeshStructure& s, const TriangleNormals& normals, std::uint32_t i, std::uint32_t d,
                           const std::vector<std::uint32_t>& on_edge, double cos_limit, double max_move) {
  const Point3 target = s.welded[i].position;
  for (std::uint32_t t : s.welded[d].incident) {
    if (list_contains(on_edge, t) || is_removed(s, t)) continue;
    const std::optional<Point3> before = normals(s, t);
    if (!before) return false;
    Point3 corners[3];
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t w = welded_corner(s, t, corner);
      corners[corner] = w == d ? target : s.welded[w].position;
    }
    // The turn is tested on the unit normal as sound_unit_normal makes it,
    // before its degeneracy test, which needs the longest edge: either one
    // refuses the edge, and on a curved surface the turn nearly always does.
    const Point3 m = cross(corners[1] - corners[0], corners[2] - corners[0]);
    const double m_sq = length_sq(m);
    if (!(m_sq > 0) || dot(m / std::sqrt(m_sq), *before) < cos_limit) return false;
    if (std::fabs(dot(m / std::sqrt(m_sq), s.welded[d].position - target)) > max_move) return false;
    if (!sound_unit_normal(corners[0], corners[1], corners[2])) return false;
  }
  return true;
}

// Whether a triangle that moves with d would lie folded over a neighbour
// across one of its edges once d sits at i. The turn test keeps each
// triangle's own facing, but a flat sliver that the T-junction splits left
// folded within the weld tolerance keeps its reversed facing too, and
// moving its corner would widen the fold into an overlap; such a collapse
// waits, and the unfolding at the end of the clean-up flips the sliver away.
bool moves_fold(const MeshStructure& s, std::uint32_t i, std::uint32_t d, const std::vector<std::uint32_t>& on_edge) {
  for (std::uint32_t t : s.welded[d].incident) {
    if (list_contains(on_edge, t) || is_removed(s, t)) continue;
    const std::array<std::uint32_t, 3> wt = corners_after(s, t, i, d);
    const std::optional<Point3> nt = normal_of(s, wt);
    if (!nt) continue;
    for (int k = 0; k < 3; ++k) {
      // One end of each edge is not i, and its incident list holds every
      // triangle on the edge after the collapse.
      const std::uint32_t x = wt[k] != i ? wt[k] : wt[(k + 1) % 3], y = wt[k] != i ? wt[(k + 1) % 3] : wt[k];
      for (std::uint32_t u : s.welded[x].incident) {
        if (u == t || list_contains(on_edge, u) || is_removed(s, u)) continue;
        const std::array<std::uint32_t, 3> wu = corners_after(s, u, i, d);
        if (wu[0] != y && wu[1] != y && wu[2] != y) continue;
        const std::optional<Point3> nu = normal_of(s, wu);
        if (nu && dot(*nt, *nu) < kFoldCosine) return true;
      }
    }
  }
  return false;
}

// After a collapse, the live triangles around `keep` with two corners on one
// welded vertex go.
void remove_collapsed_around(MeshStructure& s, std::uint32_t keep, std::vector<std::uint32_t>& fan) {
  fan = s.welded[keep].incident;
  for (std::uint32_t t : fan) {
    if (is_removed(s, t)) continue;
    const std::uint32_t w0 = welded_corner(s, t, 0), w1 = welded_corner(s, t, 1), w2 = welded_corner(s, t, 2);
    if (w0 == w2 || w0 == w1 || w1 == w2) remove_triangle(s, t);
  }
}

// Whether the edge (i, d) may be collapsed into i, as the structure stands.
// The tests only read, so their order does not change the answer; the one
// that refuses most edges of a curved surface, the turn of the moving
// triangles, runs before the closed-fan test of d.
bool edge_may_collapse(const Simplifier& simplifier, const TriangleNormals& normals, std::uint32_t i, std::uint32_t d,
                       SimplifierScratch& scratch) {
  const MeshStructure& s = simplifier.structure;
  if (d == i || s.welded[d].incident.empty()) return false;
  triangles_on_edge(s, i, d, scratch.edge_triangles);
  if (!has_two_sound_triangles(s, normals, scratch.edge_triangles)) return false;
  if (!moving_triangles_hold(s, normals, i, d, scratch.edge_triangles, simplifier.cos_limit,
                             simplifier.max_move)) return false;
  if (!is_closed_fan_vertex(s, d)) return false;
  if (moves_fold(s, i, d, scratch.edge_triangles)) return false;
  return s.no_vertex_materials || (vertex_attributes_agree(simplifier, normals, d, scratch) &&
                                   vertex_attributes_agree(simplifier, normals, i, scratch));
}

// Whether i may take part in a collapse at all.
bool may_keep(const MeshStructure& s, std::uint32_t i) {
  return !s.welded[i].incident.empty() && is_closed_fan_vertex(s, i);
}

// True when no edge of i may be collapsed into i.
bool offers_no_collapse(const Simplifier& simplifier, const TriangleNormals& normals, std::uint32_t i,
                        SimplifierScratch& scratch) {
  if (!may_keep(simplifier.structure, i)) return true;
  vertex_neighbours(simplifier.structure, i, scratch.neighbours);
  return std::none_of(scratch.neighbours.begin(), scratch.neighbours.end(),
                      [&](std::uint32_t d) { return edge_may_collapse(simplifier, normals, i, d, scratch); });
}

// Every live triangle of i or d: the triangles whose corners a collapse of
// (i, d) can change, with the triangles it removes.
void collapse_surroundings(const MeshStructure& s, std::uint32_t i, std::uint32_t d, std::vector<std::uint32_t>& out) {
  out = s.welded[i].incident;
  out.insert(out.end(), s.welded[d].incident.begin(), s.welded[d].incident.end());
}

}  // namespace

std::uint64_t collapse_pass(Simplifier& simplifier, std::uint64_t target, EditStamps& stamps,
                            TriangleNormals& normals) {
  MeshStructure& s = simplifier.structure;
  SimplifierScratch& scratch = simplifier.scratch;
  fit_edit_stamps(stamps, s);
  normals.extend(s);
  const std::vector<std::uint32_t> untested = vertices_to_test(stamps, s, true);
  if (!untested.empty()) {
    mark_idle_vertices<SimplifierScratch>(stamps, untested, [&](std::uint32_t i, SimplifierScratch& own) {
      return offers_no_collapse(simplifier, normals, i, own);
    });
  }
  const std::uint64_t live0 = s.triangles.size() - s.removed_count;
  const std::uint64_t removals0 = s.removals_total;
  std::uint64_t estimate = live0;
  for (std::uint32_t i = 0; i < s.welded.size() && estimate > target; ++i) {
    if (idle_ring_untouched(stamps, s, i)) continue;
    bool changed_or_stopped = false;
    if (may_keep(s, i)) {
      vertex_neighbours(s, i, scratch.neighbours);
      for (std::uint32_t d : scratch.neighbours) {
        if (estimate <= target) {
          changed_or_stopped = true;
          break;
        }
        if (!edge_may_collapse(simplifier, normals, i, d, scratch)) continue;
        collapse_surroundings(s, i, d, scratch.fan);
        touch_corners(stamps, s, scratch.fan);
        if (!collapse_edge(s, i, d, scratch.collapse)) continue;
        changed_or_stopped = true;
        remove_collapsed_around(s, i, scratch.fan);
        // The fan now lists every triangle the collapse re-pointed at i.
        normals.refresh(s, scratch.fan);
        estimate = live0 - (s.removals_total - removals0);
      }
    }
    if (!changed_or_stopped) mark_idle(stamps, i);
  }
  return s.removals_total - removals0;
}

}  // namespace tessel
