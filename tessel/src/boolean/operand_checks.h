// The check of a boolean fold's operands before any step reads them: the
// engine reads positions at triangle indices and per-vertex lists at vertex
// indices, and packs vertex indices into 28-bit halves of edge keys.
#pragma once

#include <span>

#include "tessel/mesh.h"
#include "tessel/result.h"

namespace tessel {

// Fails, naming the mesh by its place in the list ("mesh 1: ..."), for a
// vertex index not below the position count, a per-vertex list whose length
// differs from it, or 2^27 or more positions.
Status check_boolean_operands(std::span<const Mesh> operands);

}  // namespace tessel
