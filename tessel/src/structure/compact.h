// Compacting a triangle structure in place.
#pragma once

#include "structure/mesh_structure.h"

namespace tessel {

// Drops the removed triangles and the vertices no remaining triangle uses,
// welds anew with the measures of what is left and links the live
// triangles: the structure that a reader of the mesh copied out builds.
void compact_structure(MeshStructure& s);

}  // namespace tessel
