// One collapse pass of the simplifier: over the welded vertices in id order,
// each closed-fan vertex i absorbs the first neighbours d whose edge may go.
// There is no cost ordering: the first acceptable edge in sweep order is
// collapsed, always keeping i and removing d.
#include <algorithm>

#include "simplifier/simplifier.h"

namespace tessel {

namespace {

bool contains(const std::vector<std::uint32_t>& list, std::uint32_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The edge (i, d) carries exactly two triangles with normals.
bool has_two_sound_triangles(const MeshStructure& s, const std::vector<std::uint32_t>& on_edge) {
  const auto sound = std::count_if(on_edge.begin(), on_edge.end(),
                                   [&](std::uint32_t t) { return structure_triangle_normal(s, t).has_value(); });
  return sound == 2;
}

// Every triangle of d that moves with it (not on the edge) stays sound and
// keeps its normal within the cosine limit when d sits at i's position.
bool moving_triangles_hold(const MeshStructure& s, std::uint32_t i, std::uint32_t d,
                           const std::vector<std::uint32_t>& on_edge, double cos_limit) {
  const Point3 target = s.welded[i].position;
  for (std::uint32_t t : s.welded[d].incident) {
    if (contains(on_edge, t) || is_removed(s, t)) continue;
    const std::optional<Point3> before = structure_triangle_normal(s, t);
    if (!before) continue;
    Point3 corners[3];
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t w = welded_corner(s, t, corner);
      corners[corner] = w == d ? target : s.welded[w].position;
    }
    const std::optional<Point3> after = sound_unit_normal(corners[0], corners[1], corners[2]);
    if (!after || dot(*after, *before) < cos_limit) return false;
  }
  return true;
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

}  // namespace

std::uint64_t collapse_pass(Simplifier& simplifier, std::uint64_t target) {
  MeshStructure& s = simplifier.structure;
  SimplifierScratch& scratch = simplifier.scratch;
  const std::uint64_t live0 = s.triangles.size() - s.removed_count;
  const std::uint64_t removals0 = s.removals_total;
  std::uint64_t estimate = live0;
  for (std::uint32_t i = 0; i < s.welded.size() && estimate > target; ++i) {
    if (s.welded[i].incident.empty() || !is_closed_fan_vertex(s, i)) continue;
    vertex_neighbours(s, i, scratch.neighbours);
    for (std::uint32_t d : scratch.neighbours) {
      if (estimate <= target) break;
      if (s.welded[d].incident.empty() || !is_closed_fan_vertex(s, d) || d == i) continue;
      triangles_on_edge(s, i, d, scratch.edge_triangles);
      if (!has_two_sound_triangles(s, scratch.edge_triangles)) continue;
      if (!moving_triangles_hold(s, i, d, scratch.edge_triangles, simplifier.cos_limit)) continue;
      if (!s.no_vertex_materials &&
          !(vertex_attributes_agree(simplifier, d) && vertex_attributes_agree(simplifier, i))) {
        continue;
      }
      if (!collapse_edge(s, i, d, scratch.collapse)) continue;
      remove_collapsed_around(s, i, scratch.fan);
      estimate = live0 - (s.removals_total - removals0);
    }
  }
  return s.removals_total - removals0;
}

}  // namespace tessel
