// Coplanar region resolution: before a pair step's clips, every shared plane
// of the two operands is handled in 2-D. Each operand's faces on it are
// projected into the plane's frame, sorted by facing, freed of faces that
// others of the same operand and facing cover, and traced into regions; the
// regions are overlaid and re-triangulated (coplanar_resolve/plane_tiling.h).
// The result holds the fragments made there and, per operand, the triangles
// they stand for, which the clips then skip. A plane at which any stage
// fails is given up whole and left to the clips.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "boolean/clip_side.h"
#include "coplanar_resolve/coplanar_context.h"
#include "coplanar_resolve/plane_tiling.h"

namespace tessel {

struct CoplanarResult {
  std::vector<Fragment> fragments;  // plane by plane: the first side's, then the second side's
  TriangleSet first_handled;
  TriangleSet second_handled;
};

// What one plane yields when it is not given up, per side.
struct PlaneOutcome {
  std::vector<Fragment> fragments[2];
  std::vector<std::uint32_t> handled[2];
};

// The sides' meshes must be those the context's cache was last keyed to
// (the pre-pass copies), in the same order, for the cache to answer.
CoplanarResult resolve_coplanar(const ClipSide& first, const ClipSide& second, CoplanarContext& context);

// +1 when the triangle faces along the normal or is degenerate, -1 when it
// faces against it.
std::int32_t triangle_orientation(Point3 a, Point3 b, Point3 c, Point3 normal);

// Each loop of two or more points reversed in place; the loop order is kept.
std::vector<Loop2> reverse_loops(std::vector<Loop2> loops);

}  // namespace tessel
