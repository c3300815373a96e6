// Closing the T-junctions of a welded structure in place. Clipping cuts each
// piece only by the planes of the triangles that touch that piece, so the
// pieces on the two sides of a cut line come out with different corners
// along it: one side has a vertex inside an edge of the other. Welding
// cannot join them, and such a crack stays open. The repair splits every
// triangle whose open edge has open-rim vertices lying inside it into a fan
// through those vertices, so that both sides share whole edges.
#pragma once

#include <cstdint>

#include "structure/mesh_structure.h"

namespace tessel {

// Passes, at most `max_passes`, each of which splits, in ascending triangle
// id, every live triangle with an open edge (an edge no other live triangle
// shares, or one of an odd number of triangles, each of them higher over
// its longest edge than 64 x `tolerance`, where turning from the triangle
// into its solid meets one running the same way first: two solids touching
// along an edge, one of the four faces there split by a cut beside it) that
// has the ends of other open edges inside it: within `tolerance` of its
// line and farther than `tolerance` from both its ends, and the end of an
// open edge that runs against it along that line (the other side of the
// crack). A pass that splits nothing ends the repair.
// Answers the number of triangles split.
std::uint64_t close_t_junctions(MeshStructure& s, double tolerance, int max_passes);

}  // namespace tessel
