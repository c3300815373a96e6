// Structure refinement: removes T-junctions by replacing every triangle on an
// edge that has vertices lying inside it with a fan through those vertices,
// so that neighbouring triangles share whole edges.
#pragma once

#include <cstdint>

#include "mesh_structure2d/structure2d.h"

namespace tessel {

// Runs at most `max_passes` passes, stopping early at a pass that finds no
// vertex inside an edge or replaces nothing; returns the number of triangles
// replaced over all passes. Replaced slots become vacant and the new triangles
// are appended; no vertex is added or moved.
std::uint64_t refine_structure2d(MeshStructure2d& structure, std::uint64_t max_passes);

}  // namespace tessel
