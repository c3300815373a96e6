// The boolean entry points of the mesh library: union, subtraction and
// intersection of closed triangle meshes, folded over the operands from left
// to right starting from a copy of the first one; a union of more than two
// operands is made as a balanced tree of pair steps over the list's halves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "tessel/mesh.h"
#include "tessel/result.h"

namespace tessel {

// Values of BooleanOptions::plane_handling, read from the request's "ph".
inline constexpr std::uint8_t kPlaneHandlingDefault = 0;   // any other text, or missing
inline constexpr std::uint8_t kPlaneHandlingImplicit = 1;  // "implicit": the coplanar handling is skipped
inline constexpr std::uint8_t kPlaneHandlingPolygon = 2;   // "polygon"

struct BooleanOptions {
  // 0 selects the even-odd crossing-parity point-in-solid test; the request
  // service always passes 0.
  std::uint8_t inside_test_mode = 0;
  std::uint8_t plane_handling = kPlaneHandlingDefault;
};

// Each takes the operands, read-only and in list order, and answers the
// result mesh, absent only when there is no operand. The error arm answers
// an invalid operand (a vertex index not below its position count, a
// per-vertex list of another length than the positions, 2^27 positions or
// more); the text begins with the operation ("union: mesh 1: ...").
Result<std::optional<Mesh>> boolean_union(std::span<const Mesh> operands, const BooleanOptions& options);
// The first operand minus each following one, in list order.
Result<std::optional<Mesh>> boolean_subtract(std::span<const Mesh> operands, const BooleanOptions& options);
Result<std::optional<Mesh>> boolean_intersect(std::span<const Mesh> operands, const BooleanOptions& options);

}  // namespace tessel
