// Boundary edges of a triangle group and their walk into loops, taking the
// sharpest right turn where the boundary touches itself.
#include "mesh_structure2d/boundary_loops.h"

#include <cmath>
#include <unordered_map>

#include "mesh_structure2d/triangle_groups.h"

namespace tessel {

namespace {

// Finds the directed edges that no matching neighbour shares and chains them into loops. The edges
// are gathered in slot and corner order and indexed by their start vertex, then followed from end
// vertex to start vertex until the walk returns to its beginning or gets stuck. An edge is marked
// as taken when it is walked, so each one lands in exactly one loop.
struct LoopEdge2d {
  std::uint64_t from;
  std::uint64_t to;
};

std::vector<LoopEdge2d> boundary_edges(const MeshStructure2d& structure,
                                         std::optional<std::span<const std::uint64_t>> group) {
  std::vector<bool> member;
  if (group) {
    member.assign(structure.triangles.size(), false);
    for (const std::uint64_t t : *group) {
      // A slot number past the end of the triangle array is ignored instead of being written out
      // of range.
      if (t < member.size()) member[t] = true;
    }
  }
  std::vector<LoopEdge2d> edges;
  std::vector<std::uint64_t> across;
  for (std::uint64_t t = 0; t < structure.triangles.size(); ++t) {
    if (!structure.triangles[t] || (group && !member[t])) continue;
    const std::array<std::uint64_t, 3>& v = structure.triangles[t]->vertices;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::uint64_t a = v[i];
      const std::uint64_t b = v[(i + 1) % 3];
      bool linked = false;
      structure2d_edge_triangles(structure, a, b, across);
      for (const std::uint64_t u : across) {
        if (u != t && triangles_match_across_edge(structure, t, u, a, b)) {
          linked = true;
          break;
        }
      }
      if (!linked) edges.push_back(LoopEdge2d{a, b});
    }
  }
  return edges;
}

BoundaryPoint2d boundary_point(const Vertex2d& vertex) {
  return BoundaryPoint2d{vertex.position, vertex.source_ids.empty() ? kNoSourceId : vertex.source_ids.front()};
}

}  // namespace

std::vector<BoundaryLoop2d> structure2d_boundary(const MeshStructure2d& structure,
                                                 std::optional<std::span<const std::uint64_t>> group) {
  const std::vector<LoopEdge2d> edges = boundary_edges(structure, group);
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>, SeededHash> outgoing(
      0, structure.cell_map.hash_function());
  for (std::uint64_t i = 0; i < edges.size(); ++i) outgoing[edges[i].from].push_back(i);

  std::vector<bool> taken(edges.size(), false);
  std::vector<BoundaryLoop2d> loops;
  std::vector<std::uint64_t> free_edges;
  for (std::uint64_t s = 0; s < edges.size(); ++s) {
    if (taken[s]) continue;
    BoundaryLoop2d& loop = loops.emplace_back();
    std::uint64_t cur = s;
    while (true) {
      taken[cur] = true;
      const LoopEdge2d edge = edges[cur];
      loop.points.push_back(boundary_point(structure.vertices[edge.from]));
      // This test runs before any continuation is looked up, so a loop closes on its first return
      // to the start vertex even if other free edges leave it. Those edges begin loops of their
      // own later.
      if (edge.to == edges[s].from) {
        loop.closed = true;
        break;
      }
      free_edges.clear();
      const auto found = outgoing.find(edge.to);
      if (found != outgoing.end()) {
        for (const std::uint64_t c : found->second) {
          if (!taken[c]) free_edges.push_back(c);
        }
      }
      if (free_edges.empty()) break;
      if (free_edges.size() == 1) {
        cur = free_edges.front();
        continue;
      }
      const Point2 d = structure.vertices[edge.to].position - structure.vertices[edge.from].position;
      // The first free edge stands as the fallback: a NaN angle fails the comparison below, so a
      // choice always exists.
      std::uint64_t choice = free_edges.front();
      double best = INFINITY;
      for (const std::uint64_t c : free_edges) {
        const Point2 v = structure.vertices[edges[c].to].position - structure.vertices[edge.to].position;
        // The signed turn from the arriving direction d to the leaving direction v, negative to
        // the right. With d = (1, 0), v = (0, -1) gives -pi/2 and v = (0, 1) gives +pi/2, so the
        // smallest angle is the sharpest right turn.
        const double angle = std::atan2(d.x * v.y - d.y * v.x, d.x * v.x + d.y * v.y);
        if (angle < best) {
          choice = c;
          best = angle;
        }
      }
      cur = choice;
    }
  }
  return loops;
}

}  // namespace tessel
