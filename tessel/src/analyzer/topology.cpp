// Components, non-manifold vertices and misoriented edges of a structure.
#include "analyzer/topology.h"

#include <algorithm>
#include <array>
#include <limits>

#include "analyzer/edge_table.h"
#include "structure/edge_map.h"

namespace tessel {

namespace {

constexpr std::uint32_t kNoNode = std::numeric_limits<std::uint32_t>::max();

// The link of one welded vertex: the graph of the edges opposite it in its
// triangles. Its buffers are made once per call and emptied per vertex, and
// the welded-id-to-node table is reset entry by entry, so a vertex costs
// only its own valence.
class VertexLink {
 public:
  explicit VertexLink(std::size_t welded_count) : node_of_(welded_count, kNoNode) {}

  // True when the triangles around v do not form one fan.
  bool is_non_manifold(const MeshStructure& s, std::uint32_t v) {
    build(s, v);
    const bool result = nodes_.size() >= 2 && (branches_ || reached_from_first() < nodes_.size());
    reset();
    return result;
  }

 private:
  void build(const MeshStructure& s, std::uint32_t v) {
    for (std::uint32_t t : s.welded[v].incident) {
      if (is_removed(s, t)) continue;
      const auto w = welded_corners(s, t);
      const int at_v = (w[0] == v) + (w[1] == v) + (w[2] == v);
      if (at_v != 1) continue;
      const int corner = w[0] == v ? 0 : w[1] == v ? 1 : 2;
      // The other two corners in corner order.
      const std::uint32_t o = corner == 0 ? w[1] : w[0];
      const std::uint32_t q = corner == 2 ? w[1] : w[2];
      if (o == q) continue;
      const std::uint32_t a = node(o), b = node(q);
      connect(a, b);
      connect(b, a);
    }
  }

  std::uint32_t node(std::uint32_t w) {
    if (node_of_[w] != kNoNode) return node_of_[w];
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    node_of_[w] = index;
    nodes_.push_back(w);
    if (neighbours_.size() < nodes_.size()) neighbours_.emplace_back();
    return index;
  }

  // A third distinct neighbour decides the answer, so lists stop growing
  // there; an edge carrying many triangles then costs no quadratic scan.
  void connect(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t>& list = neighbours_[from];
    if (std::find(list.begin(), list.end(), to) != list.end()) return;
    if (list.size() == 2) {
      branches_ = true;
      return;
    }
    list.push_back(to);
  }

  std::size_t reached_from_first() {
    reached_.assign(nodes_.size(), 0);
    queue_.clear();
    queue_.push_back(0);
    reached_[0] = 1;
    for (std::size_t head = 0; head < queue_.size(); ++head) {
      for (std::uint32_t next : neighbours_[queue_[head]]) {
        if (reached_[next]) continue;
        reached_[next] = 1;
        queue_.push_back(next);
      }
    }
    return queue_.size();
  }

  void reset() {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      node_of_[nodes_[i]] = kNoNode;
      neighbours_[i].clear();
    }
    nodes_.clear();
    branches_ = false;
  }

  std::vector<std::uint32_t> node_of_;
  std::vector<std::uint32_t> nodes_;                    // welded ids in first-seen order
  std::vector<std::vector<std::uint32_t>> neighbours_;  // node indices, kept allocated between vertices
  std::vector<std::uint32_t> queue_;
  std::vector<char> reached_;
  bool branches_ = false;
};

}  // namespace

std::vector<Component> find_components(const MeshStructure& s) {
  const EdgeTable edges(s);
  std::vector<char> visited(s.triangles.size(), 0);
  std::vector<Component> components;
  std::vector<std::uint32_t> stack;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    for (std::uint32_t seed : edges.triangles(e)) {
      if (visited[seed]) continue;
      visited[seed] = 1;
      Component component;
      stack.assign(1, seed);
      while (!stack.empty()) {
        const std::uint32_t t = stack.back();
        stack.pop_back();
        component.push_back(t);
        for (int k = 0; k < 3; ++k) {
          for (std::uint32_t u : edges.triangles(edges.edge_of(t, k))) {
            if (visited[u]) continue;
            visited[u] = 1;
            stack.push_back(u);
          }
        }
      }
      components.push_back(std::move(component));
    }
  }
  std::stable_sort(components.begin(), components.end(),
                   [](const Component& a, const Component& b) { return a.size() > b.size(); });
  return components;
}

std::vector<std::uint32_t> find_non_manifold_vertices(const MeshStructure& s) {
  std::vector<std::uint32_t> found;
  VertexLink link(s.welded.size());
  for (std::uint32_t v = 0; v < s.welded.size(); ++v) {
    if (s.welded[v].incident.size() < 2) continue;
    if (link.is_non_manifold(s, v)) found.push_back(v);
  }
  return found;
}

std::vector<WeldedEdge> find_misoriented_edges(const MeshStructure& s) {
  const EdgeTable edges(s);
  std::vector<WeldedEdge> found;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const auto list = edges.triangles(e);
    if (list.size() != 2) continue;
    const auto a = welded_corners(s, list[0]), b = welded_corners(s, list[1]);
    bool same_way = false;
    for (int i = 0; i < 3 && !same_way; ++i) {
      for (int j = 0; j < 3 && !same_way; ++j) same_way = a[i] == b[j] && a[(i + 1) % 3] == b[(j + 1) % 3];
    }
    if (same_way) found.emplace_back(edge_key_low(edges.key(e)), edge_key_high(edges.key(e)));
  }
  return found;
}

}  // namespace tessel
