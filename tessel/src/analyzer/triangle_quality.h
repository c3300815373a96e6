// Triangle-quality questions of the analysis: collapsed triangles, degenerate
// triangles and repeated triangles of a structure. They only read it.
#pragma once

#include <cstdint>
#include <vector>

#include "structure/mesh_structure.h"

namespace tessel {

// Two corners on one welded vertex; the removed bit is not consulted.
bool is_collapsed_triangle(const MeshStructure& s, std::uint32_t t);

// The live triangles, ascending, that are collapsed, have an edge shorter
// than max(1e-7 x longest edge, 1e-15), or have twice their area at most the
// square of that tolerance.
std::vector<std::uint32_t> find_degenerate_triangles(const MeshStructure& s);

// The live, non-collapsed triangles, ascending, whose welded corners in
// cyclic order repeat those of an earlier such triangle; the first of each
// repeated set is not listed, and the opposite cyclic order is no repeat.
std::vector<std::uint32_t> find_duplicate_triangles(const MeshStructure& s);

}  // namespace tessel
