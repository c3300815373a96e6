// The boolean folds: the operand list is checked, the first operand copied
// into an accumulator and every further operand combined with it by one pair
// step, left to right; after each step the accumulator is simplified when it
// has grown, and after the last it is cleaned once.
//
// A union of more than two operands is made as a balanced tree instead: the
// list's two halves are united apart (at once where threads allow) and then
// together, each step followed by the same simplification. A left fold makes
// every step work through the whole accumulator, so uniting many small parts
// costs about the parts times the result; the tree's steps meet operands of
// like size. The tree's shape depends on the operand count alone, so the
// result is the same at any number of threads.
#include <string>

#include "boolean/operand_checks.h"
#include "boolean/pair_steps.h"
#include "parallel.h"
#include "fixer/boolean_post_passes.h"
#include "tessel/boolean.h"

namespace tessel {
namespace {

using PairStep = Mesh (*)(const Mesh&, const Mesh&, const BooleanOptions&);

// One step: the pair step, then the simplification when the result grew.
Result<Mesh> step_and_simplify(const Mesh& a, const Mesh& b, const BooleanOptions& options, PairStep step) {
  const std::uint64_t input_triangles = a.triangles.size() + b.triangles.size();
  Mesh result = step(a, b, options);
  Result<std::optional<Mesh>> simplified = simplify_if_grown(result, input_triangles);
  if (!simplified) return std::move(simplified).take_error();
  if (simplified->has_value()) return std::move(**simplified);
  return result;
}

Result<std::optional<Mesh>> fold(std::span<const Mesh> operands, const BooleanOptions& options, PairStep step,
                                 const char* operation) {
  if (auto checked = check_boolean_operands(operands); !checked) {
    return fail(std::string(operation) + ": " + checked.error());
  }
  if (operands.empty()) return std::optional<Mesh>();
  const auto failed = [operation](Error error) { return fail(std::string(operation) + ": " + error.text); };
  Mesh acc = clone_mesh(operands.front());
  for (const Mesh& b : operands.subspan(1)) {
    Result<Mesh> stepped = step_and_simplify(acc, b, options, step);
    if (!stepped) return failed(std::move(stepped).take_error());
    acc = std::move(*stepped);
  }
  Result<std::optional<Mesh>> cleaned = clean_boolean_result(acc);
  if (!cleaned) return failed(std::move(cleaned).take_error());
  if (cleaned->has_value()) return cleaned;
  return std::optional<Mesh>(std::move(acc));
}

// The union of the operands (at least one) as a balanced tree, the cleaning
// left to the caller.
Result<Mesh> unite_tree(std::span<const Mesh> operands, const BooleanOptions& options) {
  if (operands.size() == 1) return clone_mesh(operands.front());
  const std::size_t half = operands.size() / 2;
  std::optional<Result<Mesh>> left, right;
  parallel_invoke([&] { left.emplace(unite_tree(operands.first(half), options)); },
                  [&] { right.emplace(unite_tree(operands.subspan(half), options)); });
  if (!*left) return std::move(*left).take_error();
  if (!*right) return std::move(*right).take_error();
  return step_and_simplify(**left, **right, options, union_pair);
}

}  // namespace

Result<std::optional<Mesh>> boolean_union(std::span<const Mesh> operands, const BooleanOptions& options) {
  if (operands.size() <= 2) return fold(operands, options, union_pair, "union");
  if (auto checked = check_boolean_operands(operands); !checked) return fail("union: " + checked.error());
  Result<Mesh> united = unite_tree(operands, options);
  if (!united) return fail("union: " + std::move(united).take_error().text);
  Result<std::optional<Mesh>> cleaned = clean_boolean_result(*united);
  if (!cleaned) return fail("union: " + std::move(cleaned).take_error().text);
  if (cleaned->has_value()) return cleaned;
  return std::optional<Mesh>(std::move(*united));
}

Result<std::optional<Mesh>> boolean_subtract(std::span<const Mesh> operands, const BooleanOptions& options) {
  return fold(operands, options, subtract_pair, "subtract");
}

Result<std::optional<Mesh>> boolean_intersect(std::span<const Mesh> operands, const BooleanOptions& options) {
  return fold(operands, options, intersect_pair, "intersect");
}

}  // namespace tessel
