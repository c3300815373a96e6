// The boolean folds: the operand list is checked, the first operand copied
// into an accumulator and every further operand combined with it by one pair
// step, left to right; after each step the accumulator is simplified when it
// has grown, and after the last it is cleaned once.
#include <string>

#include "boolean/operand_checks.h"
#include "boolean/pair_steps.h"
#include "fixer/boolean_post_passes.h"
#include "tessel/boolean.h"

namespace tessel {
namespace {

using PairStep = Mesh (*)(const Mesh&, const Mesh&, const BooleanOptions&);

Result<std::optional<Mesh>> fold(std::span<const Mesh> operands, const BooleanOptions& options, PairStep step,
                                 const char* operation) {
  if (auto checked = check_boolean_operands(operands); !checked) {
    return fail(std::string(operation) + ": " + checked.error());
  }
  if (operands.empty()) return std::optional<Mesh>();
  const auto failed = [operation](Error error) { return fail(std::string(operation) + ": " + error.text); };
  Mesh acc = clone_mesh(operands.front());
  for (const Mesh& b : operands.subspan(1)) {
    const std::uint64_t input_triangles = acc.triangles.size() + b.triangles.size();
    acc = step(acc, b, options);
    Result<std::optional<Mesh>> simplified = simplify_if_grown(acc, input_triangles);
    if (!simplified) return failed(std::move(simplified).take_error());
    if (simplified->has_value()) acc = std::move(**simplified);
  }
  Result<std::optional<Mesh>> cleaned = clean_boolean_result(acc);
  if (!cleaned) return failed(std::move(cleaned).take_error());
  if (cleaned->has_value()) return cleaned;
  return std::optional<Mesh>(std::move(acc));
}

}  // namespace

Result<std::optional<Mesh>> boolean_union(std::span<const Mesh> operands, const BooleanOptions& options) {
  return fold(operands, options, union_pair, "union");
}

Result<std::optional<Mesh>> boolean_subtract(std::span<const Mesh> operands, const BooleanOptions& options) {
  return fold(operands, options, subtract_pair, "subtract");
}

Result<std::optional<Mesh>> boolean_intersect(std::span<const Mesh> operands, const BooleanOptions& options) {
  return fold(operands, options, intersect_pair, "intersect");
}

}  // namespace tessel
