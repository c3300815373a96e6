// Topology questions of the analysis: edge-connected components,
// non-manifold vertices and misoriented edges of a structure's live,
// non-collapsed triangles. They only read the structure; every list they
// return follows triangle, vertex or edge-map order, never hash order.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "structure/mesh_structure.h"

namespace tessel {

using Component = std::vector<std::uint32_t>;

// An undirected welded edge as (smaller id, larger id).
using WeldedEdge = std::pair<std::uint32_t, std::uint32_t>;

// The triangles joined through shared welded edges. Each component is
// discovered from its lowest triangle and lists its triangles in the order
// they left the search stack; the components are sorted largest first,
// equal sizes keeping their order of discovery.
std::vector<Component> find_components(const MeshStructure& s);

// The welded vertices, ascending, whose triangles do not form one fan: the
// opposite edges of their triangles (the link) branch or fall apart.
std::vector<std::uint32_t> find_non_manifold_vertices(const MeshStructure& s);

// The edges of exactly two triangles that both run them the same way, in
// edge-map order.
std::vector<WeldedEdge> find_misoriented_edges(const MeshStructure& s);

}  // namespace tessel
