// The split of a fragment lying in the plane of one triangle of the other
// operand: cut along the triangle's three edge planes, then the piece on
// the triangle is dropped or kept as coplanar_kept by the facing of the two
// surfaces and the source's coplanar flags; pieces beside the triangle pass
// on unchanged.
#pragma once

#include <vector>

#include "clip/fragment.h"
#include "predicates/triangle.h"

namespace tessel {

// Appends the surviving pieces: the pieces beside the triangle in cut order
// (outside piece before inside piece at every edge), the piece on it last.
void split_coplanar_fragment(const Triangle& triangle, Fragment fragment, const FragmentSource& source,
                             std::vector<Fragment>& out);

}  // namespace tessel
