// The boolean fold's post passes on the structure, the repair and the
// simplifier.
#include "fixer/boolean_post_passes.h"

#include "analyzer/triangle_quality.h"
#include "fixer/degenerate_repair.h"
#include "simplifier/simplifier.h"
#include "structure/mesh_structure.h"

namespace tessel {

namespace {

constexpr std::size_t kGrownMinimum = 201;
constexpr double kGrowthFactor = 1.1;

// Every option absent and mode 1: the post passes' one way of simplifying.
void simplify_planar(MeshStructure& s) {
  Simplifier simplifier = new_simplifier(s);
  SimplifyOptions options;
  options.mode = kSimplifyModePlanar;
  run_simplifier(simplifier, options);
}

}  // namespace

Result<std::optional<Mesh>> simplify_if_grown(const Mesh& mesh, std::uint64_t input_triangles) {
  const std::size_t n = mesh.triangles.size();
  if (n < kGrownMinimum) return std::optional<Mesh>();
  if (static_cast<double>(input_triangles) * kGrowthFactor >= static_cast<double>(n)) return std::optional<Mesh>();
  Result<MeshStructure> s = build_structure(mesh);
  if (!s) return fail("simplify_if_grown: " + s.error());
  simplify_planar(*s);
  return std::optional<Mesh>(structure_to_mesh(*s));
}

Result<std::optional<Mesh>> clean_boolean_result(const Mesh& mesh) {
  if (mesh.triangles.empty()) return std::optional<Mesh>();
  Result<MeshStructure> s = build_structure(mesh);
  if (!s) return fail("clean_boolean_result: " + s.error());
  fix_degenerate_triangles(*s, 2 * weld_tolerance(*s));
  for (std::uint32_t t : find_duplicate_triangles(*s)) remove_triangle(*s, t);
  simplify_planar(*s);
  return std::optional<Mesh>(structure_to_mesh(*s));
}

}  // namespace tessel
