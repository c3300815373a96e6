// Fragment splitting and the keep test: one convex fragment of the clipped
// operand is cut wherever a triangle of the other operand touches it, by
// that triangle's representative plane when they meet out of a common plane
// or along its edges when the fragment lies in its plane, and each finished
// piece is kept or dropped by the point-in-solid test of its test point (a
// piece already decided on a coplanar face skips the test). Kept pieces are
// appended as fans of triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "cache/operand_cache.h"
#include "clip/fragment.h"

namespace tessel {

// keep_inside 1 keeps the pieces inside the other operand, 0 those outside.
// The candidate list is working storage that the caller reuses across calls;
// triangles of the skip set never act as candidates. Appends to out, in the
// depth-first order of the pieces.
void split_and_classify_fragments(const OperandCache& other, const Fragment& fragment, std::uint8_t keep_inside,
                                  const FragmentSource& source, const TriangleSet* skip,
                                  std::vector<std::uint32_t>& candidates, std::vector<Fragment>& out);

}  // namespace tessel
