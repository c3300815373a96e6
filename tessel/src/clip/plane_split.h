// The one cutting primitive of the clipping: a convex fragment cut by a
// plane into the piece on the plane's positive side (where the normal points)
// and the piece on its negative side, the new corners interpolated with all
// their attributes.
#pragma once

#include <optional>
#include <vector>

#include "clip/fragment.h"
#include "predicates/triangle.h"

namespace tessel {

struct PlaneSplit {
  std::optional<Fragment> positive;
  std::optional<Fragment> negative;
};

// Both pieces are present only when corners lie strictly on both sides; a
// fragment within the corner tolerance of the plane is the positive piece.
PlaneSplit split_fragment_by_plane(const Plane& plane, Fragment fragment);

// Appends the positive piece, then the negative one, each when present: one
// new entry means the plane did not cut, two that it did.
void push_split_by_plane(const Plane& plane, Fragment fragment, std::vector<Fragment>& out);

}  // namespace tessel
