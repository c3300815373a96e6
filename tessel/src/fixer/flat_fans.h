// Opening the flat fans at pinched vertices of a welded boolean result.
// Where the clipping leaves several vertices along one straight stretch of
// a cut, the planar re-triangulation and the crack filling can join a vertex
// of that stretch to its neighbours on the line by triangles of no area,
// which close around the vertex into a second fan: the vertex is pinched
// (its triangles form two cycles). Those triangles enclose nothing, so the
// fan goes and the hole it leaves (its outline, itself a loop of no area) is
// a crack for close_cracks to fill without the pinched vertex.
#pragma once

#include <cstdint>

#include "structure/mesh_structure.h"

namespace tessel {

// At every welded vertex whose triangles form more than one fan, removes
// each fan whose triangles all have a height over their longest edge of at
// most `width`, keeping one fan at every vertex; answers the triangles
// removed.
std::uint64_t remove_flat_fans(MeshStructure& s, double width);

}  // namespace tessel
