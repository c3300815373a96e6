// The boundary loops of a structure: its boundary edges (welded edges of
// exactly one live triangle) traced into closed loops of welded vertices.
// A walk crosses the triangle fan around each vertex to find the next
// boundary edge, so loops follow the surface even where several boundary
// edges meet at one vertex; a closed walk that passes a vertex twice is cut
// there into simple loops.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "structure/mesh_structure.h"

namespace tessel {

struct BoundaryEdge {
  std::uint32_t low;       // smaller welded id
  std::uint32_t high;      // larger welded id
  std::uint32_t triangle;  // the edge's only live triangle
};

// Welded ids in traversal order, each once, the last joined back to the
// first; at least 3 of them.
using BoundaryLoop = std::vector<std::uint32_t>;

// The boundary edges in edge-map order, traced.
std::vector<BoundaryLoop> find_boundary_loops(const MeshStructure& s);

// Walks start at each boundary edge not yet visited, in list order, from its
// smaller to its larger id. A walk that cannot go on yields no loop.
std::vector<BoundaryLoop> trace_boundary_loops(const MeshStructure& s, std::span<const BoundaryEdge> edges);

}  // namespace tessel
