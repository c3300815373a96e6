// Edges, splits and sub-edges of an arrangement.
#include "polygon_arrangement/arrangement_edges.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "seeded_hash.h"

namespace tessel {

namespace {

// The box of one edge, for the cheap rejection before the pair tests.
struct EdgeBox {
  double min_x, max_x, min_y, max_y;
};

EdgeBox box_of(const Point2& a, const Point2& b) {
  return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
}

// Each axis must show a gap wider than t, because a vertex just outside a box can still split the
// edge. With x ranges [0, 1] and [1.05, 2] and t = 0.1, the pair stays in play.
bool boxes_apart(const EdgeBox& z, const EdgeBox& w, double t) {
  return w.max_x < z.min_x - t || z.max_x + t < w.min_x || w.max_y < z.min_y - t || z.max_y + t < w.min_y;
}

}  // namespace

std::vector<ArrangementEdge> loops_to_edges(std::span<const std::span<const std::vector<Point2>>> groups,
                                            PointMerger& merger) {
  std::vector<ArrangementEdge> edges;
  std::vector<std::uint64_t> ids;
  for (std::uint64_t g = 0; g < groups.size(); ++g) {
    for (const std::vector<Point2>& loop : groups[g]) {
      ids.clear();
      for (const Point2& p : loop) {
        const std::uint64_t id = merger.merge_point(p);
        // Compares merged ids, not coordinates, so distinct input points that merged also
        // collapse: 5, 5, 7 becomes 5, 7.
        if (ids.empty() || ids.back() != id) ids.push_back(id);
      }
      if (ids.size() < 2) continue;
      while (ids.size() > 1 && ids.back() == ids.front()) ids.pop_back();
      if (ids.size() < 2) continue;
      const std::uint64_t n = ids.size();
      for (std::uint64_t i = 0; i < n; ++i) {
        // The modulo closes the loop. Two ids give 0→1 and 1→0, which later count twice on one
        // sub-edge and cancel in the parity step.
        edges.push_back(ArrangementEdge{{}, ids[i], ids[(i + 1) % n], g});
      }
    }
  }
  return edges;
}

void add_split_if_on_edge(ArrangementEdge& edge, std::uint64_t id, std::span<const Point2> points,
                          double tolerance) {
  if (id == edge.from || id == edge.to) return;
  const Point2 p0 = points[edge.from];
  const Point2 dir = points[edge.to] - p0;
  const double len2 = dot(dir, dir);
  // Guards the division below; the negated form also turns away NaN.
  if (!(len2 > 0)) return;
  const Point2 p = points[id];
  const double tau = dot(p - p0, dir) / len2;
  // Ends are excluded so that every split sorts strictly between from and to.
  if (!(tau > 0 && tau < 1)) return;
  const Point2 off = p0 + dir * tau - p;
  // Squared distance from the point to its projection on the edge, compared without a square root.
  if (dot(off, off) > tolerance * tolerance) return;
  edge.splits.push_back(EdgeSplit{tau, id});
}

void split_edges(std::vector<ArrangementEdge>& edges, PointMerger& merger) {
  const double t = merger.tolerance();
  std::vector<EdgeBox> boxes;
  boxes.reserve(edges.size());
  // Boxes run parallel to edges by index, so edges must not be reordered or resized during the
  // pair loop.
  for (const ArrangementEdge& e : edges) boxes.push_back(box_of(merger.points()[e.from], merger.points()[e.to]));

  for (std::uint64_t zi = 0; zi < edges.size(); ++zi) {
    for (std::uint64_t wi = zi + 1; wi < edges.size(); ++wi) {
      if (boxes_apart(boxes[zi], boxes[wi], t)) continue;
      ArrangementEdge& z = edges[zi];
      ArrangementEdge& w = edges[wi];
      add_split_if_on_edge(z, w.from, merger.points(), t);
      add_split_if_on_edge(z, w.to, merger.points(), t);
      add_split_if_on_edge(w, z.from, merger.points(), t);
      add_split_if_on_edge(w, z.to, merger.points(), t);
      // Edges sharing an end can only cross there unless they are collinear, and an overlap is
      // already covered by the four vertex tests above.
      if (z.from == w.from || z.from == w.to || z.to == w.from || z.to == w.to) continue;

      const Point2 a = merger.points()[z.from];
      const Point2 b = merger.points()[z.to];
      const Point2 c = merger.points()[w.from];
      const Point2 d = merger.points()[w.to];
      const Point2 e = b - a;
      const Point2 f = d - c;
      const double denom = e.y * f.x - e.x * f.y;
      // Near-parallel edges have no usable crossing, and dividing by this cross product would blow
      // up.
      if (std::fabs(denom) <= 1e-30) continue;
      const Point2 off = c - a;
      // Solves a + e * s_z = c + f * s_w by cross products. For (0,0)→(2,0) and (1,-1)→(1,1),
      // denom is -4, off is (1,-1), and both parameters come out as 0.5.
      const double s_z = (f.x * off.y - f.y * off.x) / denom;
      const double s_w = (e.x * off.y - e.y * off.x) / denom;
      if (!(s_z >= 0 && s_z <= 1 && s_w >= 0 && s_w <= 1)) continue;
      const std::uint64_t id = merger.merge_point(a + e * s_z);
      // The merger may answer with an existing point, even an end of z or w, so the id is tested
      // against both edges again instead of being stored with s_z and s_w.
      add_split_if_on_edge(z, id, merger.points(), t);
      add_split_if_on_edge(w, id, merger.points(), t);
    }
  }
}

SubEdgeTable build_sub_edges(std::vector<ArrangementEdge>& edges, std::uint64_t group_count,
                             std::uint64_t hash_seed) {
  SubEdgeTable table;
  table.group_count = group_count;
  std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t, SeededHash> index(
      0, SeededHash{hash_seed});
  std::vector<std::uint64_t> chain;
  for (ArrangementEdge& edge : edges) {
    // Stable, so splits with equal t keep the order in which split_edges recorded them and the
    // result is repeatable.
    std::stable_sort(edge.splits.begin(), edge.splits.end(),
                     [](const EdgeSplit& l, const EdgeSplit& r) { return l.t < r.t; });
    chain.clear();
    chain.push_back(edge.from);
    for (const EdgeSplit& split : edge.splits) {
      // One point is often recorded several times, for example through two loop edges that meet at
      // it; repeats would make pieces of no length.
      if (split.point != chain.back()) chain.push_back(split.point);
    }
    if (edge.to != chain.back()) chain.push_back(edge.to);

    for (std::uint64_t i = 0; i + 1 < chain.size(); ++i) {
      if (chain[i] == chain[i + 1]) continue;
      // The smaller id goes first, so pieces running in opposite directions share one entry.
      const std::pair<std::uint64_t, std::uint64_t> key{std::min(chain[i], chain[i + 1]),
                                                        std::max(chain[i], chain[i + 1])};
      auto [found, inserted] = index.try_emplace(key, table.sub_edges.size());
      if (inserted) {
        table.sub_edges.push_back(SubEdge{key.first, key.second});
        // Adds one zeroed row of group_count counters, keeping counts in step with sub_edges.
        table.counts.resize(table.counts.size() + group_count, 0);
      }
      ++table.counts[found->second * group_count + edge.group];
    }
  }
  return table;
}

OddSubEdges odd_sub_edges(const SubEdgeTable& table) {
  OddSubEdges odd;
  const std::uint64_t groups = table.group_count;
  // Rounds up to whole words: 64 groups take 1 word, 65 take 2, and 0 groups still take 1.
  odd.words_per_edge = std::max<std::uint64_t>(groups, 1) / 64 + (std::max<std::uint64_t>(groups, 1) % 64 != 0);
  std::vector<std::uint64_t> words(odd.words_per_edge);
  for (std::uint64_t k = 0; k < table.sub_edges.size(); ++k) {
    std::fill(words.begin(), words.end(), 0);
    bool any = false;
    for (std::uint64_t g = 0; g < groups; ++g) {
      // Crossing a sub-edge flips a group's inside state once per use, so an even count has no
      // effect for that group.
      if (table.counts[k * groups + g] % 2 == 1) {
        words[g / 64] |= std::uint64_t{1} << (g % 64);
        any = true;
      }
    }
    if (!any) continue;
    odd.edges.push_back(table.sub_edges[k]);
    odd.parity.insert(odd.parity.end(), words.begin(), words.end());
  }
  return odd;
}

}  // namespace tessel
