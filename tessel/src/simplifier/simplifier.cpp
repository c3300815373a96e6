// Setting up a simplifier (material classes, defaults) and its run loop.
#include "simplifier/simplifier.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "json/json_writer.h"

namespace tessel {

namespace {

constexpr std::uint64_t kDefaultPassLimit = 1000;

std::uint64_t live_count(const MeshStructure& s) { return s.triangles.size() - s.removed_count; }

// floor(count x ratio) as a u64: negative or NaN gives 0, 2^64 or more the
// largest u64.
std::uint64_t saturated_target(std::uint64_t count, double ratio) {
  const double value = std::floor(static_cast<double>(count) * ratio);
  if (!(value > 0)) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

}  // namespace

Simplifier new_simplifier(MeshStructure& s) {
  Simplifier simplifier(s);
  simplifier.material_classes.reserve(s.materials.size());
  for (std::size_t i = 0; i < s.materials.size(); ++i) {
    std::string text;
    // Material tables come from the JSON reader, so every value can be
    // written; one that could not gets a class of its own under a key that
    // no JSON text has.
    if (!write_json(s.materials[i], text).ok()) text = "unwritable material " + std::to_string(i);
    const auto next = static_cast<std::uint32_t>(simplifier.class_by_text.size());
    const auto found = simplifier.class_by_text.try_emplace(std::move(text), next).first;
    simplifier.material_classes.push_back(found->second);
  }
  simplifier.start_count = live_count(s);
  return simplifier;
}

std::uint64_t run_simplifier(Simplifier& simplifier, const SimplifyOptions& options) {
  if (options.max_error) simplifier.max_error = *options.max_error;
  const double e = simplifier.max_error;
  simplifier.cos_limit = 1 - e * e / 2;
  if (options.max_normal_angle && *options.max_normal_angle > 0) {
    simplifier.cos_limit = std::cos(*options.max_normal_angle * std::numbers::pi / 180);
  }
  std::uint64_t target = 0;
  if (options.target_count) {
    target = *options.target_count;
  } else if (options.target_ratio) {
    target = saturated_target(simplifier.start_count, *options.target_ratio);
  }
  const std::uint64_t limit = options.max_iterations.value_or(kDefaultPassLimit);

  std::uint64_t live = live_count(simplifier.structure);
  TriangleNormals normals;
  if (limit > 0 && live > target) {
    EditStamps stamps;
    for (std::uint64_t k = 1;; ++k) {
      const std::uint64_t removed = collapse_pass(simplifier, target, stamps, normals);
      if (removed == 0) break;
      live -= removed;
      if (k >= limit || live <= target) break;
    }
  }
  if (options.mode == kSimplifyModePlanar) return simplify_coplanar_regions(simplifier, live, target, limit, normals);
  return live;
}

}  // namespace tessel
