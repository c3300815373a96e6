// Triangle groups of a planar triangle structure: live triangles joined
// through whole shared edges across which they match (material and, by the
// structure's match level, corner normals and texture coordinates).
#pragma once

#include <cstdint>
#include <vector>

#include "mesh_structure2d/structure2d.h"

namespace tessel {

// Whether live triangles t and u, sharing the edge of vertices a and b, match
// across it. Symmetric in t and u; both slots must be live.
bool triangles_match_across_edge(const MeshStructure2d& structure, std::uint64_t t, std::uint64_t u,
                                 std::uint64_t a, std::uint64_t b);

// The connected components of the match relation over the live triangles,
// each as ascending slot indices, ordered by their lowest slot.
std::vector<std::vector<std::uint64_t>> group_structure2d_triangles(const MeshStructure2d& structure);

}  // namespace tessel
