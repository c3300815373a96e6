// Unfolding the slivers of a welded boolean result. A vertex of a cut that
// the clipping, the weld or the planar re-triangulation left a little to
// the wrong side of a neighbour's edge makes a flat triangle fold back over
// the triangle across that edge: every edge still has two triangles, but
// the two overlap. Flipping their shared edge gives two triangles that
// cover the larger one less the sliver, facing its way: the enclosed volume
// stays and the overlap goes.
#pragma once

#include <cstdint>

#include "structure/mesh_structure.h"

namespace tessel {

// Normals of two triangles across an edge within this of opposite ways
// (cos 177.4 degrees) make a fold: the two overlap in one plane.
inline constexpr double kFoldCosine = -0.999;

// For each edge of exactly two live triangles, one of them a sliver (its
// height at most a twentieth of its longest edge) and facing against the other
// (normals within about 2.6 degrees of opposite), flips the edge when the
// new diagonal is not an edge yet, both new triangles face the way the
// other one did, and the sliver's far corner lies within `width` of the
// other's plane (so the flip moves at most width times that triangle's
// doubled area of volume); repeats, at most `passes` times, while a flip was made.
// Answers the flips made.
std::uint64_t unfold_slivers(MeshStructure& s, double width, int passes);

}  // namespace tessel
