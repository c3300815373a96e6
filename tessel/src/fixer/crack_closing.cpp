// Closing a welded result's cracks: folds out, crack loops filled by ears.
#include "fixer/crack_closing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "parallel.h"
#include "predicates/triangle.h"
#include "structure/edits.h"

namespace tessel {

namespace {

// Loops longer than this are holes, not cracks the ear walk should take on.
constexpr std::size_t kMaxCrackVertices = 4096;

bool has_corner(const std::array<std::uint32_t, 3>& w, std::uint32_t v) { return w[0] == v || w[1] == v || w[2] == v; }

// The live triangles on the welded edge (a, b), appended to out.
void triangles_on(const MeshStructure& s, std::uint32_t a, std::uint32_t b, std::vector<std::uint32_t>& out) {
  out.clear();
  for (std::uint32_t u : s.welded[a].incident) {
    if (!is_removed(s, u) && has_corner(welded_corners(s, u), b)) out.push_back(u);
  }
}

bool edge_used(const MeshStructure& s, std::uint32_t a, std::uint32_t b) {
  for (std::uint32_t u : s.welded[a].incident) {
    if (!is_removed(s, u) && has_corner(welded_corners(s, u), b)) return true;
  }
  return false;
}

// Bit e set when edge e of live triangle t has other than two live
// triangles; 0 for a removed or collapsed triangle.
std::uint8_t unpaired_edge_mask(const MeshStructure& s, std::uint32_t t) {
  if (is_removed(s, t)) return 0;
  const std::array<std::uint32_t, 3> w = welded_corners(s, t);
  if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) return 0;
  std::uint8_t mask = 0;
  for (int e = 0; e < 3; ++e) {
    const std::uint32_t a = w[e], b = w[(e + 1) % 3];
    int count = 0;
    for (std::uint32_t u : s.welded[a].incident) {
      if (!is_removed(s, u) && has_corner(welded_corners(s, u), b)) ++count;
    }
    if (count != 2) mask = static_cast<std::uint8_t>(mask | (1u << e));
  }
  return mask;
}

// Whether u runs through the same three welded vertices as w in the
// opposite direction.
bool is_reversed(const std::array<std::uint32_t, 3>& w, const std::array<std::uint32_t, 3>& u) {
  for (int k = 0; k < 3; ++k) {
    if (u[0] == w[k]) return u[1] == w[(k + 2) % 3] && u[2] == w[(k + 1) % 3];
  }
  return false;
}

double height_over_longest_edge(Point3 a, Point3 b, Point3 c) {
  const double longest = longest_edge(a, b, c);
  if (!(longest > 0)) return 0;
  return length(cross(b - a, c - a)) / longest;
}

double triangle_height(const MeshStructure& s, std::uint32_t t) {
  const std::array<std::uint32_t, 3> w = welded_corners(s, t);
  return height_over_longest_edge(s.welded[w[0]].position, s.welded[w[1]].position, s.welded[w[2]].position);
}

// Whether live triangle u runs along the welded edge from a to b.
bool runs_from(const MeshStructure& s, std::uint32_t u, std::uint32_t a, std::uint32_t b) {
  const std::array<std::uint32_t, 3> w = welded_corners(s, u);
  for (int k = 0; k < 3; ++k) {
    if (w[k] == a) return w[(k + 1) % 3] == b;
  }
  return false;
}

// Whether the flat triangles (height over longest edge at most width) on
// the welded edge (a, b) are fold slivers: on an edge of an odd number of
// triangles always; on one of an even number only when flat ones run both
// ways along it. Two solids touching along an edge put two faces of each on
// it, and a flat strip among them (a cut just beside the edge) is part of
// the surface: removing it alone would open the edge.
bool flat_ones_fold(const MeshStructure& s, std::uint32_t a, std::uint32_t b, const std::vector<std::uint32_t>& on_edge,
                    double width) {
  if (on_edge.size() % 2 != 0) return true;
  bool forward = false, backward = false;
  for (std::uint32_t u : on_edge) {
    if (is_removed(s, u) || !(triangle_height(s, u) <= width)) continue;
    (runs_from(s, u, a, b) ? forward : backward) = true;
  }
  return forward && backward;
}

// Removes the folded pairs and the fold slivers among the triangles on the
// edges of more than two triangles, in ascending id of the flagged triangle.
void remove_folds(MeshStructure& s, const std::vector<std::uint32_t>& flagged, double width, CrackRepairs& done) {
  std::vector<std::uint32_t> on_edge;
  for (std::uint32_t t : flagged) {
    for (int e = 0; e < 3 && !is_removed(s, t); ++e) {
      const std::array<std::uint32_t, 3> w = welded_corners(s, t);
      triangles_on(s, w[e], w[(e + 1) % 3], on_edge);
      if (on_edge.size() <= 2) continue;
      for (std::uint32_t u : on_edge) {
        if (u != t && !is_removed(s, u) && is_reversed(w, welded_corners(s, u))) {
          remove_triangle(s, t);
          remove_triangle(s, u);
          ++done.folded_pairs;
          break;
        }
      }
    }
  }
  // A sliver removed can leave another edge with three triangles only if it
  // was itself on one; a few sweeps settle it.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t t : flagged) {
      for (int e = 0; e < 3 && !is_removed(s, t); ++e) {
        const std::array<std::uint32_t, 3> w = welded_corners(s, t);
        triangles_on(s, w[e], w[(e + 1) % 3], on_edge);
        if (on_edge.size() <= 2 || !flat_ones_fold(s, w[e], w[(e + 1) % 3], on_edge, width)) continue;
        for (std::uint32_t u : on_edge) {
          if (is_removed(s, u) || !(triangle_height(s, u) <= width)) continue;
          remove_triangle(s, u);
          ++done.fold_slivers;
          changed = true;
        }
      }
    }
  }
}

// A mesh vertex of welded vertex w, taken from one of its live triangles.
std::uint32_t mesh_vertex_of(const MeshStructure& s, std::uint32_t w) {
  for (std::uint32_t u : s.welded[w].incident) {
    if (is_removed(s, u)) continue;
    if (const std::optional<std::uint32_t> v = corner_for_welded(s, u, w)) return *v;
  }
  return s.welded[w].sources.front();
}

// A closed walk that passes a vertex more than once, cut there into simple
// loops, each appended to loops when it has three vertices or more.
void split_into_simple_loops(const std::vector<std::uint32_t>& walk, std::vector<std::vector<std::uint32_t>>& loops) {
  std::vector<std::uint32_t> stack;
  for (std::uint32_t v : walk) {
    const auto seen = std::find(stack.begin(), stack.end(), v);
    if (seen != stack.end()) {
      std::vector<std::uint32_t> loop(seen, stack.end());
      stack.erase(seen + 1, stack.end());
      if (loop.size() >= 3) loops.push_back(std::move(loop));
      continue;
    }
    stack.push_back(v);
  }
  if (stack.size() >= 3) loops.push_back(std::move(stack));
}

// The boundary edges (edges of exactly one live triangle) among the edges
// of the given triangles, chained into loops without regard to their
// directions: a sliver turned over by the clipping leaves a crack whose
// sides run the same way, and it must be closed all the same. Every vertex
// has an even number of boundary edges, so each walk comes back to its
// start; at a vertex with several unused edges the earliest is taken.
std::vector<std::vector<std::uint32_t>> boundary_loops_of(const MeshStructure& s,
                                                          const std::vector<std::uint32_t>& triangles) {
  std::vector<std::array<std::uint32_t, 2>> ends;  // both ends of every edge, low end first
  std::vector<std::uint32_t> on_edge;
  for (std::uint32_t t : triangles) {
    if (is_removed(s, t)) continue;
    const std::array<std::uint32_t, 3> w = welded_corners(s, t);
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t a = w[e], b = w[(e + 1) % 3];
      triangles_on(s, a, b, on_edge);
      if (on_edge.size() == 1) ends.push_back({std::min(a, b), std::max(a, b)});
    }
  }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  // Each edge filed under both of its ends, ordered by end then edge.
  std::vector<std::array<std::uint32_t, 2>> at;  // (vertex, edge)
  for (std::uint32_t k = 0; k < ends.size(); ++k) {
    at.push_back({ends[k][0], k});
    at.push_back({ends[k][1], k});
  }
  std::sort(at.begin(), at.end());
  std::vector<std::uint8_t> used(ends.size(), 0);
  const auto next_at = [&](std::uint32_t v) -> std::size_t {
    auto it = std::lower_bound(at.begin(), at.end(), std::array<std::uint32_t, 2>{v, 0});
    for (; it != at.end() && (*it)[0] == v; ++it) {
      if (!used[(*it)[1]]) return (*it)[1];
    }
    return ends.size();
  };
  std::vector<std::vector<std::uint32_t>> loops;
  for (std::size_t start = 0; start < ends.size(); ++start) {
    if (used[start]) continue;
    const std::uint32_t first = ends[start][0];
    std::vector<std::uint32_t> walk{first};
    std::uint32_t v = ends[start][1];
    used[start] = 1;
    while (v != first && walk.size() <= kMaxCrackVertices) {
      walk.push_back(v);
      const std::size_t k = next_at(v);
      if (k == ends.size()) break;
      used[k] = 1;
      v = ends[k][0] == v ? ends[k][1] : ends[k][0];
    }
    if (v == first) split_into_simple_loops(walk, loops);
  }
  return loops;
}

// The loop turned, when needed, so that most of its edges run against the
// directions they have in their triangles: the fill's ears then pair with
// them.
std::vector<std::uint32_t> against_triangles(const MeshStructure& s, std::vector<std::uint32_t> loop) {
  std::size_t along = 0;
  std::vector<std::uint32_t> on_edge;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const std::uint32_t a = loop[i], b = loop[(i + 1) % loop.size()];
    triangles_on(s, a, b, on_edge);
    if (on_edge.empty()) continue;
    const std::array<std::uint32_t, 3> w = welded_corners(s, on_edge[0]);
    for (int k = 0; k < 3; ++k) along += w[k] == a && w[(k + 1) % 3] == b ? 1 : 0;
  }
  if (2 * along > loop.size()) std::reverse(loop.begin(), loop.end());
  return loop;
}

double vector_area(const MeshStructure& s, const std::vector<std::uint32_t>& loop, double& perimeter) {
  Point3 sum{};
  perimeter = 0;
  const Point3 origin = s.welded[loop[0]].position;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Point3 p = s.welded[loop[i]].position, q = s.welded[loop[(i + 1) % loop.size()]].position;
    sum = sum + cross(p - origin, q - origin);
    perimeter += length(q - p);
  }
  return length(sum) / 2;
}

// Fills a loop that runs against its triangles by ears, the flattest
// allowed ear first; answers the triangles added, none when every ear left
// would add an edge that is already there.
std::vector<TriangleIndices> ear_fill(const MeshStructure& s, std::vector<std::uint32_t> loop) {
  std::vector<TriangleIndices> ears;
  std::vector<std::array<std::uint32_t, 2>> diagonals;
  const auto pos = [&s](std::uint32_t w) { return s.welded[w].position; };
  const auto diagonal_taken = [&](std::uint32_t a, std::uint32_t b) {
    if (edge_used(s, a, b)) return true;
    for (const auto& d : diagonals) {
      if ((d[0] == a && d[1] == b) || (d[0] == b && d[1] == a)) return true;
    }
    return false;
  };
  while (loop.size() > 3) {
    const std::size_t n = loop.size();
    std::size_t best = n;
    double best_area = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t p = loop[(i + n - 1) % n], v = loop[i], q = loop[(i + 1) % n];
      if (p == q || diagonal_taken(p, q)) continue;
      const double area = length(cross(pos(v) - pos(p), pos(q) - pos(p)));
      if (area < best_area) {
        best_area = area;
        best = i;
      }
    }
    if (best == n) return {};
    const std::uint32_t p = loop[(best + n - 1) % n], v = loop[best], q = loop[(best + 1) % n];
    ears.push_back({p, v, q});
    diagonals.push_back({p, q});
    loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(best));
  }
  ears.push_back({loop[0], loop[1], loop[2]});
  return ears;
}

// A new welded vertex at the mean of the loop's vertices, with the
// attributes of the mesh vertex `like`.
std::uint32_t add_loop_centre(MeshStructure& s, const std::vector<std::uint32_t>& loop, std::uint32_t like) {
  Point3 sum{};
  for (std::uint32_t w : loop) sum = sum + s.welded[w].position;
  const Point3 centre = sum * (1.0 / static_cast<double>(loop.size()));
  std::optional<std::uint32_t> material;
  std::optional<Point3> normal;
  std::optional<Uv> uv;
  if (s.vertex_materials) material = (*s.vertex_materials)[like];
  if (s.normals) normal = (*s.normals)[like];
  if (s.uvs) uv = (*s.uvs)[like];
  const std::uint32_t vertex = add_vertex(s, centre, material, normal, uv);
  const auto w = static_cast<std::uint32_t>(s.welded.size());
  s.welded.push_back(WeldedVertex{{vertex}, {}, centre, false});
  s.vertex_to_welded[vertex] = w;
  return w;
}

// Takes into the crack the slivers that lie folded back inside it: a live
// triangle at most width high whose own edges are two consecutive loop
// edges (p, v) and (v, q) is the ear at v turned over, and filling the loop
// would lay that ear over it; it is removed, and the loop runs along its
// third edge (p, q) instead, which its removal leaves open. Answers the
// slivers removed.
std::uint64_t take_in_folded_slivers(MeshStructure& s, std::vector<std::uint32_t>& loop, double width) {
  std::uint64_t removed = 0;
  std::vector<std::uint32_t> before, after;
  for (std::size_t i = 0; loop.size() > 3 && i < loop.size();) {
    const std::size_t n = loop.size();
    const std::uint32_t p = loop[(i + n - 1) % n], v = loop[i], q = loop[(i + 1) % n];
    triangles_on(s, p, v, before);
    triangles_on(s, v, q, after);
    if (p == q || before.size() != 1 || after.size() != 1 || before[0] != after[0] ||
        !(triangle_height(s, before[0]) <= width)) {
      ++i;
      continue;
    }
    remove_triangle(s, before[0]);
    loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
    ++removed;
    // The ear at the loop vertex before v has changed: look at it again.
    if (i > 0) --i;
  }
  return removed;
}

// The loop's triangles: its ears, or, when the ears get stuck (every ear
// left would add an edge that is already there), a fan from a new vertex at
// the loop's centre, whose edges are all new.
std::vector<TriangleIndices> fill_loop(MeshStructure& s, const std::vector<std::uint32_t>& loop) {
  std::vector<TriangleIndices> ears = ear_fill(s, loop);
  if (!ears.empty()) return ears;
  const std::uint32_t centre = add_loop_centre(s, loop, mesh_vertex_of(s, loop[0]));
  for (std::size_t i = 0; i < loop.size(); ++i) ears.push_back({loop[i], loop[(i + 1) % loop.size()], centre});
  return ears;
}

// Removes the pairs of flat triangles on the same three welded vertices in
// opposite directions anywhere in the mesh: such a pair encloses nothing,
// and where its edges have no other triangles it is a flat shell of its own
// that lies across the surface. Pairs are matched in ascending id.
void remove_flat_reversed_pairs(MeshStructure& s, double width, CrackRepairs& done) {
  struct Entry {
    std::array<std::uint32_t, 3> sorted;
    bool forward;  // the corners run in the sorted order's cyclic direction
    std::uint32_t triangle;
    bool operator<(const Entry& o) const {
      return std::tie(sorted, forward, triangle) < std::tie(o.sorted, o.forward, o.triangle);
    }
  };
  const std::vector<std::uint8_t> flat = parallel_map_indexed(s.triangles.size(), [&](std::size_t k) {
    const auto t = static_cast<std::uint32_t>(k);
    if (is_removed(s, t)) return std::uint8_t{0};
    const std::array<std::uint32_t, 3> w = welded_corners(s, t);
    if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) return std::uint8_t{0};
    return static_cast<std::uint8_t>(triangle_height(s, t) <= width ? 1 : 0);
  });
  std::vector<Entry> entries;
  for (std::uint32_t t = 0; t < flat.size(); ++t) {
    if (!flat[t]) continue;
    std::array<std::uint32_t, 3> w = welded_corners(s, t);
    // Rotated to the smallest first; the corners then run forwards when the
    // second is below the third.
    std::rotate(w.begin(), std::min_element(w.begin(), w.end()), w.end());
    const bool forward = w[1] < w[2];
    if (!forward) std::swap(w[1], w[2]);
    entries.push_back({w, forward, t});
  }
  std::sort(entries.begin(), entries.end());
  for (std::size_t i = 0; i < entries.size();) {
    std::size_t j = i;
    while (j < entries.size() && entries[j].sorted == entries[i].sorted) ++j;
    // entries[i, j): the backward ones first, then the forward ones.
    std::size_t backward = i, forward = i;
    while (forward < j && !entries[forward].forward) ++forward;
    for (std::size_t f = forward; backward < forward && f < j; ++backward, ++f) {
      remove_triangle(s, entries[backward].triangle);
      remove_triangle(s, entries[f].triangle);
      ++done.folded_pairs;
    }
    i = j;
  }
}

}  // namespace

CrackRepairs close_cracks(MeshStructure& s, double width) {
  CrackRepairs done;
  remove_flat_reversed_pairs(s, width, done);
  const std::vector<std::uint8_t> masks = parallel_map_indexed(
      s.triangles.size(), [&s](std::size_t t) { return unpaired_edge_mask(s, static_cast<std::uint32_t>(t)); });
  std::vector<std::uint32_t> flagged;
  for (std::uint32_t t = 0; t < masks.size(); ++t) {
    if (masks[t] != 0) flagged.push_back(t);
  }
  if (flagged.empty()) return done;
  remove_folds(s, flagged, width, done);

  // Only the flagged triangles can have open edges, and those the folds'
  // removal opened are edges of triangles that shared an edge with them.
  std::vector<std::uint32_t> near = flagged;
  for (std::uint32_t t : flagged) {
    for (int corner = 0; corner < 3; ++corner) {
      for (std::uint32_t u : s.welded[welded_corner(s, t, corner)].incident) near.push_back(u);
    }
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  for (std::vector<std::uint32_t> loop : boundary_loops_of(s, near)) {
    double perimeter = 0;
    if (!(vector_area(s, loop, perimeter) <= width * perimeter)) continue;
    loop = against_triangles(s, std::move(loop));
    done.taken_slivers += take_in_folded_slivers(s, loop, width);
    const std::vector<TriangleIndices> ears = fill_loop(s, loop);
    for (const TriangleIndices& ear : ears) {
      const auto t = static_cast<std::uint32_t>(s.triangles.size());
      s.triangles.push_back({mesh_vertex_of(s, ear[0]), mesh_vertex_of(s, ear[1]), mesh_vertex_of(s, ear[2])});
      link_triangle(s, t);
    }
    ++done.filled_cracks;
    done.fill_triangles += ears.size();
  }
  // A loop's last ear can fall on a flat triangle the other way round.
  if (done.fill_triangles > 0) remove_flat_reversed_pairs(s, width, done);
  return done;
}

}  // namespace tessel
