// Sliver folds found from the flat triangles and flipped one edge at a time.
#include "fixer/sliver_folds.h"

#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "parallel.h"
#include "predicates/triangle.h"

namespace tessel {

namespace {

// A new triangle faces the kept way when its normal is within about 25
// degrees of it.
constexpr double kFacingCosine = 0.9;
// A sliver's height over its longest edge is at most this part of that edge.
constexpr double kSliverHeight = 0.05;

std::array<std::uint32_t, 3> corners_of(const MeshStructure& s, std::uint32_t t) {
  return {welded_corner(s, t, 0), welded_corner(s, t, 1), welded_corner(s, t, 2)};
}

Point3 position(const MeshStructure& s, std::uint32_t w) { return s.welded[w].position; }

std::optional<Point3> unit_normal(Point3 a, Point3 b, Point3 c) {
  const Point3 m = cross(b - a, c - a);
  const double len = length(m);
  if (!(len > 0)) return std::nullopt;
  return m * (1 / len);
}

bool is_sliver(const MeshStructure& s, std::uint32_t t) {
  const std::array<std::uint32_t, 3> w = corners_of(s, t);
  const Point3 a = position(s, w[0]), b = position(s, w[1]), c = position(s, w[2]);
  const double longest_sq = longest_edge_sq(a, b, c);
  return !(longest_sq > 0) || length(cross(b - a, c - a)) <= kSliverHeight * longest_sq;
}

bool edge_exists(const MeshStructure& s, std::uint32_t a, std::uint32_t b) {
  for (std::uint32_t u : s.welded[a].incident) {
    if (is_removed(s, u)) continue;
    const std::array<std::uint32_t, 3> w = corners_of(s, u);
    if (w[0] == b || w[1] == b || w[2] == b) return true;
  }
  return false;
}

// The corner index of welded vertex v in t.
int corner_at(const std::array<std::uint32_t, 3>& w, std::uint32_t v) { return w[0] == v ? 0 : w[1] == v ? 1 : 2; }

// Flips edge k of sliver f when it folds over the one triangle
// across it; true when flipped.
bool flip_if_folded(MeshStructure& s, std::uint32_t f, int k, double width, std::vector<std::uint32_t>& on_edge) {
  const std::array<std::uint32_t, 3> wf = corners_of(s, f);
  const std::uint32_t a = wf[k], b = wf[(k + 1) % 3], d = wf[(k + 2) % 3];  // f = (a, b, d)
  triangles_on_edge(s, a, b, on_edge);
  if (on_edge.size() != 2) return false;
  const std::uint32_t g = on_edge[0] == f ? on_edge[1] : on_edge[0];
  const std::array<std::uint32_t, 3> wg = corners_of(s, g);
  // g must run the edge the other way: g = (b, a, c).
  const int at_b = corner_at(wg, b);
  if (wg[at_b] != b || wg[(at_b + 1) % 3] != a) return false;
  const std::uint32_t c = wg[(at_b + 2) % 3];
  if (c == d || edge_exists(s, c, d)) return false;
  const Point3 pa = position(s, a), pb = position(s, b), pc = position(s, c), pd = position(s, d);
  const std::optional<Point3> nf = unit_normal(pa, pb, pd), ng = unit_normal(pb, pa, pc);
  if (!nf || !ng || !(dot(*nf, *ng) < kFoldCosine)) return false;
  // The flip: (b, a, c) and (a, b, d) become (b, d, c) and (d, a, c).
  const std::optional<Point3> n1 = unit_normal(pb, pd, pc), n2 = unit_normal(pd, pa, pc);
  if (!n1 || !n2 || !(dot(*n1, *ng) > kFacingCosine) || !(dot(*n2, *ng) > kFacingCosine)) return false;
  // The flip changes the enclosed volume by the tetrahedron (a, b, c, d):
  // next to nothing for a fold, much for a thin wedge of real thickness.
  const Point3 gm = cross(pa - pb, pc - pb);
  if (!(std::abs(dot(gm, pd - pb)) <= width * length(gm))) return false;
  const TriangleIndices mf = s.triangles[f], mg = s.triangles[g];
  const std::uint32_t ma = mf[k], mb = mf[(k + 1) % 3], md = mf[(k + 2) % 3], mc = mg[(at_b + 2) % 3];
  remove_triangle(s, f);
  remove_triangle(s, g);
  for (const TriangleIndices& t : {TriangleIndices{mb, md, mc}, TriangleIndices{md, ma, mc}}) {
    const auto id = static_cast<std::uint32_t>(s.triangles.size());
    s.triangles.push_back(t);
    link_triangle(s, id);
  }
  return true;
}

}  // namespace

std::uint64_t unfold_slivers(MeshStructure& s, double width, int passes) {
  std::uint64_t flips = 0;
  std::vector<std::uint32_t> on_edge;
  std::size_t from = 0;
  for (int pass = 0; pass < passes; ++pass) {
    const std::size_t count = s.triangles.size() - from;
    const std::vector<std::uint8_t> sliver = parallel_map_indexed(count, [&](std::size_t k) {
      const auto t = static_cast<std::uint32_t>(from + k);
      return static_cast<std::uint8_t>(!is_removed(s, t) && is_sliver(s, t) ? 1 : 0);
    });
    // Later passes look only at the triangles the flips made.
    const std::size_t end = s.triangles.size();
    std::uint64_t made = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const auto t = static_cast<std::uint32_t>(from + k);
      if (!sliver[k]) continue;
      for (int e = 0; e < 3 && !is_removed(s, t); ++e) made += flip_if_folded(s, t, e, width, on_edge) ? 1 : 0;
    }
    flips += made;
    from = end;
    if (made == 0) break;
  }
  return flips;
}

}  // namespace tessel
