// The boolean fold's post passes on the structure, the repairs and the
// simplifier.
#include "fixer/boolean_post_passes.h"

#include <utility>

#include "analyzer/edge_table.h"
#include "analyzer/topology.h"
#include "analyzer/triangle_quality.h"
#include "fixer/crack_closing.h"
#include "fixer/degenerate_repair.h"
#include "fixer/flat_fans.h"
#include "fixer/sliver_folds.h"
#include "fixer/t_junction_repair.h"
#include "simplifier/simplifier.h"
#include "structure/compact.h"
#include "structure/mesh_structure.h"

namespace tessel {

namespace {

constexpr std::size_t kGrownMinimum = 201;
constexpr double kGrowthFactor = 1.1;
constexpr int kTJunctionPasses = 8;
// A vertex of a crack lies on the other side's edge up to rounding and the
// weld's move of at most t. A wider band also catches the vertices of thin
// strips along a gently curved cut, whose splits would fold the surface.
constexpr double kTJunctionTolerance = 0.25;
// The cracks and folds left after that repair are slivers of the clipping,
// no wider than a few weld tolerances (seen up to about eight).
constexpr double kCrackWidth = 16;
constexpr int kUnfoldPasses = 4;

// Every option absent and mode 1: the post passes' one way of simplifying.
// No collapse takes a vertex farther than the weld tolerance off the plane
// of a triangle it moves: a step a little wider than that (a sill on a
// floor's underside) is part of the shape.
void simplify_planar(MeshStructure& s) {
  Simplifier simplifier = new_simplifier(s);
  simplifier.max_move = weld_tolerance(s);
  SimplifyOptions options;
  options.mode = kSimplifyModePlanar;
  run_simplifier(simplifier, options);
}

// The welded edges with other than two live triangles.
std::size_t unpaired_edge_count(const MeshStructure& s) {
  const EdgeTable edges(s);
  std::size_t count = 0;
  for (std::size_t e = 0; e < edges.size(); ++e) count += edges.triangles(e).size() != 2 ? 1 : 0;
  return count;
}

}  // namespace

Result<std::optional<Mesh>> simplify_if_grown(const Mesh& mesh, std::uint64_t input_triangles) {
  const std::size_t n = mesh.triangles.size();
  if (n < kGrownMinimum) return std::optional<Mesh>();
  if (static_cast<double>(input_triangles) * kGrowthFactor >= static_cast<double>(n)) return std::optional<Mesh>();
  Result<MeshStructure> s = build_structure(mesh);
  if (!s) return fail("simplify_if_grown: " + s.error());
  simplify_planar(*s);
  return std::optional<Mesh>(take_mesh(std::move(*s)));
}

Result<std::optional<Mesh>> clean_boolean_result(const Mesh& mesh) {
  if (mesh.triangles.empty()) return std::optional<Mesh>();
  Result<MeshStructure> s = build_structure(mesh);
  if (!s) return fail("clean_boolean_result: " + s.error());
  const double t = weld_tolerance(*s);
  fix_degenerate_triangles(*s, 2 * t);
  for (std::uint32_t triangle : find_duplicate_triangles(*s)) remove_triangle(*s, triangle);
  // Cracks are closed before simplifying, so that the planar sweeps see
  // whole patches across them, and once more after, for a crack a sweep may
  // open where a vertex left one plane but kept its place in another.
  close_t_junctions(*s, kTJunctionTolerance * t, kTJunctionPasses);
  simplify_planar(*s);
  close_t_junctions(*s, kTJunctionTolerance * t, kTJunctionPasses);
  // The result is welded anew by whoever reads it, with the measures of the
  // cleaned mesh, which may join vertices the clean-up kept apart; the
  // cracks are closed on that welding.
  compact_structure(*s);
  const double width = kCrackWidth * weld_tolerance(*s);
  remove_flat_fans(*s, width);
  close_cracks(*s, width);
  // A crack's fill can close a flat fan of its own around a vertex of the
  // same straight cut; one more round opens and fills it, on a copy that is
  // kept only when it has no more unpaired edges than before.
  if (!find_non_manifold_vertices(*s).empty()) {
    MeshStructure trial = *s;
    if (remove_flat_fans(trial, width) > 0) {
      close_cracks(trial, width);
      if (unpaired_edge_count(trial) <= unpaired_edge_count(*s)) *s = std::move(trial);
    }
  }
  unfold_slivers(*s, width, kUnfoldPasses);
  merge_short_edges(*s, 2 * weld_tolerance(*s));
  return std::optional<Mesh>(take_mesh(std::move(*s)));
}

}  // namespace tessel
