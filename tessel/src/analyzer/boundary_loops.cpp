// Tracing boundary edges into loops.
#include "analyzer/boundary_loops.h"

#include <limits>
#include <optional>

#include "analyzer/edge_table.h"
#include "structure/edge_map.h"

namespace tessel {

namespace {

constexpr std::uint32_t kNotOnStack = std::numeric_limits<std::uint32_t>::max();

// Cuts closed walks into simple loops: a vertex met again closes the loop
// that began at its first visit. The vertex-to-stack-position table spans
// all welded ids and is reset entry by entry after each walk.
class WalkSplitter {
 public:
  explicit WalkSplitter(std::size_t welded_count) : position_(welded_count, kNotOnStack) {}

  void split(const std::vector<std::uint32_t>& walk, std::vector<BoundaryLoop>& loops) {
    for (std::uint32_t v : walk) {
      if (const std::uint32_t p = position_[v]; p != kNotOnStack) {
        keep_if_loop(BoundaryLoop(stack_.begin() + p, stack_.end()), loops);
        for (std::size_t i = p; i < stack_.size(); ++i) position_[stack_[i]] = kNotOnStack;
        stack_.resize(p);
      }
      position_[v] = static_cast<std::uint32_t>(stack_.size());
      stack_.push_back(v);
    }
    for (std::uint32_t v : stack_) position_[v] = kNotOnStack;
    keep_if_loop(std::move(stack_), loops);
    stack_.clear();
  }

 private:
  static void keep_if_loop(BoundaryLoop loop, std::vector<BoundaryLoop>& loops) {
    if (loop.size() > 2) loops.push_back(std::move(loop));
  }

  std::vector<std::uint32_t> position_;
  std::vector<std::uint32_t> stack_;
};

struct Tracer {
  const MeshStructure& s;
  std::span<const BoundaryEdge> edges;
  EdgeMap index;  // edge key -> boundary-edge number
  std::vector<char> visited;
  std::vector<std::uint32_t> on_edge;  // scratch of triangles_on_edge

  // The next boundary edge after the edge (from, to) of triangle t, found by
  // crossing the fan around to; none when the walk has to be abandoned.
  std::optional<std::uint32_t> next_edge(std::uint32_t t, std::uint32_t from, std::uint32_t to) {
    std::uint32_t prev = from;
    std::size_t crossed = 0;
    const std::size_t valence = s.welded[to].incident.size();
    while (true) {
      std::optional<std::uint32_t> x;
      for (int corner = 0; corner < 3 && !x; ++corner) {
        const std::uint32_t w = welded_corner(s, t, corner);
        if (w != to && w != prev) x = w;
      }
      if (!x) return std::nullopt;
      triangles_on_edge(s, to, *x, on_edge);
      std::optional<std::uint32_t> across;
      for (std::uint32_t u : on_edge) {
        if (u != t) {
          across = u;
          break;
        }
      }
      if (across) {
        if (crossed == valence) return std::nullopt;
        ++crossed;
        prev = *x;
        t = *across;
        continue;
      }
      const auto position = index.index.find(edge_key(to, *x));
      if (!position) return std::nullopt;
      for (std::uint32_t e : index.lists[*position]) {
        if (!visited[e]) return e;
      }
      return std::nullopt;
    }
  }

  // The vertices of the walk from start, or none when it was abandoned.
  std::optional<std::vector<std::uint32_t>> walk_from(std::uint32_t start) {
    std::vector<std::uint32_t> walk;
    std::uint32_t current = start;
    std::uint32_t from = edges[start].low, to = edges[start].high;
    while (true) {
      visited[current] = 1;
      walk.push_back(from);
      if (to == walk.front()) return walk;
      const auto next = next_edge(edges[current].triangle, from, to);
      if (!next) return std::nullopt;
      current = *next;
      // The next edge runs from to to its other end.
      const std::uint32_t other = edges[current].low == to ? edges[current].high : edges[current].low;
      from = to;
      to = other;
    }
  }
};

}  // namespace

std::vector<BoundaryLoop> find_boundary_loops(const MeshStructure& s) {
  const EdgeTable table(s);
  std::vector<BoundaryEdge> edges;
  for (std::size_t e = 0; e < table.size(); ++e) {
    const auto list = table.triangles(e);
    if (list.size() == 1) edges.push_back({edge_key_low(table.key(e)), edge_key_high(table.key(e)), list[0]});
  }
  return trace_boundary_loops(s, edges);
}

std::vector<BoundaryLoop> trace_boundary_loops(const MeshStructure& s, std::span<const BoundaryEdge> edges) {
  Tracer tracer{s, edges, {}, std::vector<char>(edges.size(), 0), {}};
  for (std::uint32_t e = 0; e < edges.size(); ++e)
    edge_map_append(tracer.index, edge_key(edges[e].low, edges[e].high), e);
  WalkSplitter splitter(s.welded.size());
  std::vector<BoundaryLoop> loops;
  for (std::uint32_t start = 0; start < edges.size(); ++start) {
    if (tracer.visited[start]) continue;
    if (const auto walk = tracer.walk_from(start)) splitter.split(*walk, loops);
  }
  return loops;
}

}  // namespace tessel
