// The pair steps of the boolean folds: one union, subtraction or
// intersection of A (the accumulated result) with B (the next operand).
//
// One step: merge the two material tables (A first); build the operand
// cache of A, then of B; clip the first side's operand against the other's
// cache, then the second side's; assemble the kept fragments, first clip's
// before second clip's, into the step's result. The first side is B for
// union and intersection and A for subtraction. The two sides differ in
// what they keep and in how pieces lying on a coplanar face of the other
// operand are labelled:
//
//              first side            second side
//   union      B outside A           A outside B
//   intersect  B inside A            A inside B
//   subtract   A outside B           B inside A, turned over
//
// Where A and B share a face plane, a union or an intersection keeps B's
// copy when the faces point the same way and neither copy when they point
// opposite ways; a subtraction keeps neither when they point the same way
// and B's copy, reversed, when they point opposite ways. Those pieces are
// decided as the clips cut them (clip/coplanar_split.h).
#pragma once

#include <cstdint>

#include "cache/operand_cache.h"
#include "clip/fragment.h"
#include "tessel/boolean.h"

namespace tessel {

// The arguments of one clip.
struct ClipSide {
  const Mesh& mesh;  // the operand whose triangles are cut
  const OperandCache& other_cache;
  const FragmentSource& source;
  std::uint8_t keep_inside;  // 1 keeps what the other operand's test finds inside
};

// Each reads A and B (valid meshes) and returns a new mesh.
Mesh union_pair(const Mesh& a, const Mesh& b, const BooleanOptions& options);
Mesh subtract_pair(const Mesh& a, const Mesh& b, const BooleanOptions& options);  // A minus B
Mesh intersect_pair(const Mesh& a, const Mesh& b, const BooleanOptions& options);

}  // namespace tessel
