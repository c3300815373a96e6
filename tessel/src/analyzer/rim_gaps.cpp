// Gaps and t-junctions along open half-edges.
#include "analyzer/rim_gaps.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "grid/integer_map.h"
#include "predicates/vector.h"

namespace tessel {

namespace {

using VertexOnEdge = std::array<std::uint32_t, 3>;  // (vertex, from, to)

struct VertexOnEdgeHash {
  std::size_t operator()(const VertexOnEdge& k) const {
    // The vertex and `from` fill the two halves of one 64-bit word, which is mixed before `to` is
    // folded in, so the order of the three ids matters.
    return static_cast<std::size_t>(splitmix64(splitmix64((std::uint64_t{k[0]} << 32) | k[1]) ^ k[2]));
  }
};

// Overwrites scratch, which the caller keeps so that its storage is reused from one junction to
// the next.
std::uint32_t first_other_neighbour(const MeshStructure& s, std::uint32_t v, std::uint32_t from, std::uint32_t to,
                                    std::vector<std::uint32_t>& scratch) {
  vertex_neighbours(s, v, scratch);
  for (std::uint32_t n : scratch) {
    if (n != from && n != to) return n;
  }
  return v;
}

}  // namespace

std::vector<HoleGap> find_holes(const MeshStructure& s) { return find_holes(s, match_open_half_edges(s)); }

std::vector<HoleGap> find_holes(const MeshStructure& s, const OpenEdgeMatches& matches) {
  const double tol = matches.tolerance;
  std::vector<HoleGap> gaps;
  std::vector<EdgeOverlap> sorted;
  for (std::size_t i = 0; i < matches.open_edges.size(); ++i) {
    const HalfEdge& e = matches.open_edges[i];
    // Written as a negated comparison so that a NaN length is skipped too.
    if (!(e.length > tol)) continue;
    const Point3 origin = s.welded[e.from].position;
    const auto gap = [&](double start, double end) {
      gaps.push_back({start, end, origin + e.direction * ((start + end) / 2), e.from, e.to});
    };
    // Sorted in a copy, since the matches are const and may be shared with find_t_junctions.
    sorted = matches.overlaps[i];
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const EdgeOverlap& a, const EdgeOverlap& b) { return a.start < b.start; });
    // Sweeps along the edge, with covered as the farthest end seen so far. With length 10,
    // tolerance 0.1 and overlaps [0, 4], [2, 3], [6, 10], covered goes 4, 4, 10 and the one gap is
    // [4, 6].
    double covered = 0;
    for (const EdgeOverlap& o : sorted) {
      if (o.start - covered > tol) gap(covered, o.start);
      // The maximum keeps an overlap nested in an earlier one from pulling covered back and
      // opening a false gap.
      covered = nan_max(covered, o.end);
    }
    // The tail after the last overlap; an edge without overlaps comes out as one gap [0, length].
    if (e.length - covered > tol) gap(covered, e.length);
  }
  return gaps;
}

std::vector<TJunction> find_t_junctions(const MeshStructure& s) {
  return find_t_junctions(s, match_open_half_edges(s));
}

std::vector<TJunction> find_t_junctions(const MeshStructure& s, const OpenEdgeMatches& matches) {
  const double tol = matches.tolerance;
  std::vector<TJunction> junctions;
  std::unordered_set<VertexOnEdge, VertexOnEdgeHash> seen;
  std::vector<std::uint32_t> scratch;
  for (std::size_t i = 0; i < matches.open_edges.size(); ++i) {
    const HalfEdge& e = matches.open_edges[i];
    const double edge_length = e.length;
    if (!(edge_length > tol)) continue;
    const Point3 origin = s.welded[e.from].position;
    for (const EdgeOverlap& o : matches.overlaps[i]) {
      for (const auto& [v, offset] : {std::pair{o.from, o.from_offset}, std::pair{o.to, o.to_offset}}) {
        // An edge no longer than twice the tolerance has no offset that passes.
        if (!(tol < offset && offset < edge_length - tol)) continue;
        if (v == e.from || v == e.to) continue;
        // Lining edges that meet at v each report it, and the first accepted offset wins. The key
        // holds the edge's ends, so v can still be listed for another open edge.
        if (!seen.insert({v, e.from, e.to}).second) continue;
        const double distance = length(s.welded[v].position - (origin + e.direction * offset));
        junctions.push_back(
            {offset / edge_length, distance, v, first_other_neighbour(s, v, e.from, e.to, scratch), e.from, e.to});
      }
    }
  }
  return junctions;
}

}  // namespace tessel
