// The boolean entry points while the library is built without its boolean
// engine: an empty operand list has no result, as with the engine; any
// operand is refused with an error text naming the operation.
#include <string>

#include "tessel/boolean.h"

namespace tessel {
namespace {

Result<std::optional<Mesh>> without_engine(std::span<const Mesh> operands, const char* operation) {
  if (operands.empty()) return std::optional<Mesh>();
  return fail(std::string(operation) + ": the boolean engine is not available in this build");
}

}  // namespace

Result<std::optional<Mesh>> boolean_union(std::span<const Mesh> operands, const BooleanOptions&) {
  return without_engine(operands, "union");
}

Result<std::optional<Mesh>> boolean_subtract(std::span<const Mesh> operands, const BooleanOptions&) {
  return without_engine(operands, "subtract");
}

Result<std::optional<Mesh>> boolean_intersect(std::span<const Mesh> operands, const BooleanOptions&) {
  return without_engine(operands, "intersect");
}

}  // namespace tessel
