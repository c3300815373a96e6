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
// and B's copy, reversed, when they point opposite ways. Unless the plane
// handling is "implicit", a coplanar pre-pass snaps both operands onto their
// shared planes and the coplanar resolution tiles those planes before the
// clips (coplanar_resolve/); the clips then skip the triangles it handled
// and decide the rest as they cut them (clip/coplanar_split.h).
#pragma once

#include <cstdint>

#include "boolean/clip_side.h"
#include "tessel/boolean.h"

namespace tessel {

// Each reads A and B (valid meshes) and returns a new mesh.
Mesh union_pair(const Mesh& a, const Mesh& b, const BooleanOptions& options);
Mesh subtract_pair(const Mesh& a, const Mesh& b, const BooleanOptions& options);  // A minus B
Mesh intersect_pair(const Mesh& a, const Mesh& b, const BooleanOptions& options);

}  // namespace tessel
