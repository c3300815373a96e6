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
#include "fixer/boolean_post_passes.h"
#include "parallel.h"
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

// The operands (at least one) combined left to right, uncleaned.
Result<Mesh> left_fold(std::span<const Mesh> operands, const BooleanOptions& options, PairStep step) {
  Mesh acc = clone_mesh(operands.front());
  for (const Mesh& b : operands.subspan(1)) {
    Result<Mesh> stepped = step_and_simplify(acc, b, options, step);
    if (!stepped) return stepped;
    acc = std::move(*stepped);
  }
  return acc;
}

// The operands (at least one) combined as a balanced tree, uncleaned.
Result<Mesh> tree_fold(std::span<const Mesh> operands, const BooleanOptions& options, PairStep step) {
  if (operands.size() == 1) return clone_mesh(operands.front());
  const std::size_t half = operands.size() / 2;
  std::optional<Result<Mesh>> left, right;
  parallel_invoke([&] { left.emplace(tree_fold(operands.first(half), options, step)); },
                  [&] { right.emplace(tree_fold(operands.subspan(half), options, step)); });
  if (!*left) return std::move(*left);
  if (!*right) return std::move(*right);
  return step_and_simplify(**left, **right, options, step);
}

using Combine = Result<Mesh> (*)(std::span<const Mesh>, const BooleanOptions&, PairStep);

Result<std::optional<Mesh>> fold(std::span<const Mesh> operands, const BooleanOptions& options, PairStep step,
                                 Combine combine, const char* operation) {
  if (auto checked = check_boolean_operands(operands); !checked) {
    return fail(std::string(operation) + ": " + checked.error());
  }
  if (operands.empty()) return std::optional<Mesh>();
  const auto failed = [operation](Error error) { return fail(std::string(operation) + ": " + error.text); };
  Result<Mesh> combined = combine(operands, options, step);
  if (!combined) return failed(std::move(combined).take_error());
  Result<std::optional<Mesh>> cleaned = clean_boolean_result(*combined);
  if (!cleaned) return failed(std::move(cleaned).take_error());
  if (cleaned->has_value()) return cleaned;
  return std::optional<Mesh>(std::move(*combined));
}

}  // namespace

Result<std::optional<Mesh>> boolean_union(std::span<const Mesh> operands, const BooleanOptions& options) {
  return fold(operands, options, union_pair, operands.size() > 2 ? tree_fold : left_fold, "union");
}

Result<std::optional<Mesh>> boolean_subtract(std::span<const Mesh> operands, const BooleanOptions& options) {
  return fold(operands, options, subtract_pair, left_fold, "subtract");
}

Result<std::optional<Mesh>> boolean_intersect(std::span<const Mesh> operands, const BooleanOptions& options) {
  return fold(operands, options, intersect_pair, left_fold, "intersect");
}

}  // namespace tessel
