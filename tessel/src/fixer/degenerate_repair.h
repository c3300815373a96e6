// Repair of the degenerate triangles of a welded structure, in place: a
// collapsed triangle is removed, a triangle with a short edge has that edge
// merged away, and a cap (a flat triangle whose third vertex lies on or near
// its longest edge) is removed while every triangle across its longest edge
// is split at its apex, so that no crack and no T-junction is left behind.
#pragma once

#include <cstdint>

#include "structure/mesh_structure.h"

namespace tessel {

// Repairs the degenerate triangles that the analysis lists at the start, in
// ascending id order; triangles made on the way are not visited. An edge is
// short when its length is at most `tolerance`. Answers the number of
// repairs: removed collapsed triangles, merges made and caps handled.
std::uint64_t fix_degenerate_triangles(MeshStructure& s, double tolerance);

// Merges, in ascending triangle and edge order, every edge no longer than
// `tolerance` that has exactly two live triangles and whose ends have no
// neighbours in common but the two triangles' third corners (so the merge
// leaves no edge of three triangles) and where the higher welded id stays
// within half the tolerance of the planes of its triangles as they lie
// after the move, the higher id into the lower, through merge_vertices: a
// step that short across is part of the shape, not a sliver of the clip. Short edges the clipping leaves between vertices
// just beyond the weld tolerance of each other otherwise make their fans
// overlap. Answers the merges made.
std::uint64_t merge_short_edges(MeshStructure& s, double tolerance);

// Merges welded vertex `remove` into `keep`, unless they are equal, either is
// merged already, or the move would turn a triangle of `remove` that is
// sound before and after it by more than 90 degrees. True when merged.
bool merge_vertices(MeshStructure& s, std::uint32_t keep, std::uint32_t remove);

}  // namespace tessel
