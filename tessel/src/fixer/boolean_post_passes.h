// The two post passes of a boolean fold: the simplification of a step result
// that has grown, and the final clean-up of the fold's result (welded,
// degenerate triangles repaired, duplicate triangles removed, T-junction
// cracks closed, then simplified: edge-collapse passes first, then planar
// patches re-triangulated; then any crack the simplifier opened closed, and
// last the folds and cracks of sliver pieces that T-junction splits cannot
// close removed and filled, after the flat fans that pinch a vertex are
// opened; at the very end slivers folded over a neighbour are flipped away
// and edges of at most two weld tolerances merged).
// Both work on a structure built from the mesh and hand back a new mesh; the
// given mesh is not changed.
#pragma once

#include <cstdint>
#include <optional>

#include "tessel/mesh.h"
#include "tessel/result.h"

namespace tessel {

// The simplified mesh when the step result holds at least 201 triangles and
// more than 1.1 times input_triangles (the triangles of the two meshes the
// step started from); none otherwise. Fails only for a mesh that no
// structure can be built from.
Result<std::optional<Mesh>> simplify_if_grown(const Mesh& mesh, std::uint64_t input_triangles);

// The cleaned mesh, also when the clean-up removed every triangle; none when
// the given mesh has no triangles. Fails only for a mesh that no structure
// can be built from.
Result<std::optional<Mesh>> clean_boolean_result(const Mesh& mesh);

}  // namespace tessel
