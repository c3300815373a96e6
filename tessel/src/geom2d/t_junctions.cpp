// T-junction splitting. Per triangle edge s -> t with opposite corner o: the
// outline vertices in the edge's x window that lie on the edge within a
// tolerance r and farther than merge_tol from both ends (along the edge) are
// collected. r is merge_tol only for vertices of the outline stretch strictly
// between s and t on an edge no other triangle uses in reverse (a stretch the
// ear clipper may have cut off); elsewhere the much tighter edge_eps.
#include "geom2d/t_junctions.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace tessel {
namespace {

struct JunctionSplit {
  std::uint64_t s;
  std::uint64_t t;
  std::uint64_t o;
  std::vector<std::uint64_t> on_edge;
};

std::uint64_t forward_distance(std::uint64_t from, std::uint64_t to, std::uint64_t n) {
  return (to + n - from) % n;
}

}  // namespace

std::size_t SortedXIndex::lower_bound(double x) const {
  return static_cast<std::size_t>(
      std::lower_bound(xs.begin(), xs.end(), x, [](double entry, double value) { return entry < value; }) -
      xs.begin());
}

SortedXIndex make_sorted_x_index(std::span<const Point2> outline) {
  SortedXIndex index;
  index.order.resize(outline.size());
  for (std::uint64_t i = 0; i < outline.size(); ++i) index.order[i] = i;
  // NaN sorts last so that the order is a strict weak ordering.
  std::stable_sort(index.order.begin(), index.order.end(), [&](std::uint64_t a, std::uint64_t b) {
    const double xa = outline[a].x;
    const double xb = outline[b].x;
    if (std::isnan(xa)) return false;
    return std::isnan(xb) || xa < xb;
  });
  index.xs.reserve(outline.size());
  for (const std::uint64_t i : index.order) index.xs.push_back(outline[i].x);
  return index;
}

TJunctionPass split_t_junctions(std::span<const Point2> outline, std::span<const std::uint64_t> triangles,
                                const SortedXIndex& index, double merge_tol, double edge_eps) {
  const std::uint64_t n = outline.size();
  std::unordered_set<std::uint64_t> edges;
  edges.reserve(triangles.size());
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const std::uint64_t a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    edges.insert(a * n + b);
    edges.insert(b * n + c);
    edges.insert(c * n + a);
  }

  TJunctionPass pass{{}, false};
  pass.triangles.reserve(triangles.size());
  std::vector<std::uint64_t> collected;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const std::uint64_t corners[3] = {triangles[i], triangles[i + 1], triangles[i + 2]};
    JunctionSplit best{0, 0, 0, {}};
    for (int e = 0; e < 3; ++e) {
      const std::uint64_t s = corners[e];
      const std::uint64_t t = corners[(e + 1) % 3];
      const std::uint64_t o = corners[(e + 2) % 3];
      const bool shared = edges.contains(t * n + s);
      const std::uint64_t k = shared ? 0 : forward_distance(s, t, n);
      const double w = k < 2 ? edge_eps : merge_tol;

      const Point2 ps = outline[s];
      const Point2 u = outline[t] - ps;
      const double l2 = dot(u, u);
      const double margin = merge_tol / std::sqrt(l2);
      const double x_high = std::max(ps.x, outline[t].x) + w;
      collected.clear();
      for (std::size_t pos = index.lower_bound(std::min(ps.x, outline[t].x) - w);
           pos < index.xs.size() && index.xs[pos] <= x_high; ++pos) {
        const std::uint64_t v = index.order[pos];
        if (v == o || v == s || v == t) continue;
        const double r = forward_distance(s, v, n) < k ? merge_tol : edge_eps;
        if (l2 <= 0.0) continue;
        const Point2 vv = outline[v] - ps;
        const double tau = dot(u, vv) / l2;
        if (!(margin < tau && tau < 1.0 - margin)) continue;
        const double x = vv.y * u.x - vv.x * u.y;
        if (!(x * x <= l2 * r * r)) continue;
        collected.push_back(v);
      }
      if (collected.size() > best.on_edge.size()) best = JunctionSplit{s, t, o, collected};
    }

    if (best.on_edge.empty()) {
      pass.triangles.insert(pass.triangles.end(), corners, corners + 3);
      continue;
    }
    const Point2 ps = outline[best.s];
    const Point2 u = outline[best.t] - ps;
    std::stable_sort(best.on_edge.begin(), best.on_edge.end(), [&](std::uint64_t a, std::uint64_t b) {
      return dot(outline[a] - ps, u) < dot(outline[b] - ps, u);
    });
    std::uint64_t from = best.s;
    for (const std::uint64_t v : best.on_edge) {
      pass.triangles.insert(pass.triangles.end(), {from, v, best.o});
      from = v;
    }
    pass.triangles.insert(pass.triangles.end(), {from, best.t, best.o});
    pass.split = true;
  }
  return pass;
}

}  // namespace tessel
