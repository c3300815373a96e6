// Open half-edges and their lining overlaps.
#include "analyzer/open_edges.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "bvh/bvh.h"
#include "grid/integer_map.h"

namespace tessel {

namespace {

HalfEdge half_edge(const MeshStructure& s, std::uint32_t from, std::uint32_t to, std::uint32_t triangle) {
  const Point3 difference = s.welded[to].position - s.welded[from].position;
  const double length_squared = length_sq(difference);
  const double length = std::sqrt(length_squared);
  const Point3 direction = length_squared > 0 ? difference * (1 / length) : Point3{};
  return {direction, length, from, to, triangle};
}

Aabb grown_edge_box(const MeshStructure& s, const HalfEdge& e, double margin) {
  Aabb box;
  box.include(s.welded[e.from].position);
  box.include(s.welded[e.to].position);
  if (box.is_empty()) return box;
  box.min = box.min - Point3{margin, margin, margin};
  box.max = box.max + Point3{margin, margin, margin};
  return box;
}

// The overlap that candidate c lines of open edge e, or none.
std::optional<EdgeOverlap> lining_overlap(const MeshStructure& s, const HalfEdge& e, const HalfEdge& c, double tol) {
  if (c.triangle == e.triangle) return std::nullopt;
  if (dot(c.direction, e.direction) >= 0) return std::nullopt;
  const Point3 f = s.welded[e.from].position;
  const Point3 a = s.welded[c.from].position, b = s.welded[c.to].position;
  const double s_a = dot(a - f, e.direction), s_b = dot(b - f, e.direction);
  const double lo = nan_max(s_b, 0.0), hi = nan_min(s_a, e.length);
  if (lo >= hi) return std::nullopt;
  const double span = s_a - s_b;
  if (span <= 0) return std::nullopt;
  // Both ends of the common part: the point of c there against the point of e.
  for (const double at : {lo, hi}) {
    const double u = (s_a - at) / span;
    if (length(a + (b - a) * u - (f + e.direction * at)) > tol) return std::nullopt;
  }
  return EdgeOverlap{lo, hi, s_a, s_b, c.triangle, c.from, c.to};
}

// The uses of each directed edge, looked up by the undirected edge: slot
// 2 x entry + direction bit. Slots are listed in order of first use, and
// each slot's half-edges are chained in order of use.
struct DirectedUses {
  static constexpr std::uint32_t kEnd = std::numeric_limits<std::uint32_t>::max();

  IntegerMap<std::uint64_t, std::uint64_t> index;  // undirected key -> entry
  std::vector<std::uint32_t> order;                // slots in order of first use
  std::vector<std::uint32_t> count, first, last;   // per slot
  std::vector<std::uint32_t> next;                 // per half-edge

  void add(std::uint64_t directed_key, std::uint32_t half_edge) {
    next.push_back(kEnd);
    auto entry = index.find_or_absent(directed_key >> 1);
    if (entry == index.kAbsent) {
      entry = count.size() / 2;
      index.insert(directed_key >> 1, entry);
      count.resize(count.size() + 2, 0);
      first.resize(first.size() + 2, kEnd);
      last.resize(last.size() + 2, kEnd);
    }
    const auto slot = static_cast<std::uint32_t>(2 * entry + (directed_key & 1));
    if (count[slot] == 0) {
      order.push_back(slot);
      first[slot] = half_edge;
    } else {
      next[last[slot]] = half_edge;
    }
    last[slot] = half_edge;
    ++count[slot];
  }
};

}  // namespace

OpenHalfEdges find_open_half_edges(const MeshStructure& s) {
  OpenHalfEdges result;
  DirectedUses uses;
  const std::size_t live = s.triangles.size() - std::min<std::size_t>(s.removed_count, s.triangles.size());
  result.half_edges.reserve(3 * live);
  uses.next.reserve(3 * live);
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (is_removed(s, t)) continue;
    const std::uint32_t w[3] = {welded_corner(s, t, 0), welded_corner(s, t, 1), welded_corner(s, t, 2)};
    if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) continue;
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t from = w[e], to = w[(e + 1) % 3];
      uses.add(directed_edge_key(from, to), static_cast<std::uint32_t>(result.half_edges.size()));
      result.half_edges.push_back(half_edge(s, from, to, t));
    }
  }
  for (const std::uint32_t slot : uses.order) {
    const std::uint32_t n = uses.count[slot];
    const std::uint32_t f = uses.count[slot ^ 1];
    // Each triangle on the edge runs it once, one way or the other, so
    // n + f is the number of the edge's triangles in the edge map.
    if (f >= n || n + f == 2) continue;
    std::uint32_t h = uses.first[slot];
    for (std::uint32_t i = 0; i < n - f; ++i, h = uses.next[h]) result.open.push_back(h);
  }
  return result;
}

OpenEdgeMatches match_open_half_edges(const MeshStructure& s) {
  OpenEdgeMatches matches;
  matches.tolerance = 2 * weld_tolerance(s);
  const double tol = matches.tolerance;
  const OpenHalfEdges found = find_open_half_edges(s);
  for (std::uint32_t i : found.open) matches.open_edges.push_back(found.half_edges[i]);
  if (matches.open_edges.empty()) return matches;

  std::vector<Aabb> boxes;
  boxes.reserve(found.half_edges.size());
  for (const HalfEdge& e : found.half_edges) boxes.push_back(grown_edge_box(s, e, tol));
  const Bvh bvh = build_bvh(std::move(boxes));

  matches.overlaps.resize(matches.open_edges.size());
  std::vector<std::uint32_t> candidates;
  for (std::size_t i = 0; i < found.open.size(); ++i) {
    const HalfEdge& e = matches.open_edges[i];
    if (!(e.length > tol)) continue;
    candidates.clear();
    query_bvh(bvh, 0, bvh.boxes[found.open[i]], candidates);
    for (std::uint32_t c : candidates) {
      if (auto overlap = lining_overlap(s, e, found.half_edges[c], tol)) matches.overlaps[i].push_back(*overlap);
    }
  }
  return matches;
}

}  // namespace tessel
