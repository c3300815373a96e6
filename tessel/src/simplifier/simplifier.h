// The simplifier: lowers the number of live triangles of a structure in place
// while keeping the surface where it is. Every change keeps each affected
// triangle's normal within a cosine limit and keeps triangles from
// degenerating; with per-vertex materials it also refuses to merge across a
// change of material class or a seam of texture coordinates.
//
// Two strategies, always in this order: collapse passes, which merge a
// welded vertex into a neighbour along an edge; and, in mode 1, planar
// sweeps, which remove a vertex by re-triangulating the flat patch of
// triangles around it without it.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geom2d/point2.h"
#include "simplifier/edit_stamps.h"
#include "simplifier/plane_groups.h"
#include "simplifier/texture_samples.h"
#include "simplifier/triangle_normals.h"
#include "structure/edits.h"
#include "structure/mesh_structure.h"

namespace tessel {

struct SimplifyOptions {
  std::optional<std::uint64_t> target_count;  // stop at or below this many live triangles
  std::optional<double> target_ratio;  // without target_count: floor(start count x ratio)
  std::optional<std::uint64_t> max_iterations;  // collapse passes, and separately planar sweeps; 1000
  std::optional<double> max_error;  // replaces the simplifier's max_error, an angle in radians
  std::optional<double> max_normal_angle;  // degrees; when above 0 it sets the cosine limit instead
  std::uint8_t mode = 0;  // 1: collapse passes, then planar sweeps; otherwise collapse passes only
};

inline constexpr std::uint8_t kSimplifyModePlanar = 1;

// Lists reused from step to step to avoid allocation; nothing in them is
// carried from one step to the next.
struct SimplifierScratch {
  std::vector<std::uint32_t> vertex_triangles;
  PlaneGroups groups;
  std::vector<std::uint32_t> neighbours;
  std::vector<std::uint32_t> edge_triangles;
  std::vector<std::uint32_t> fan;
  CollapseScratch collapse;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> boundary_edges;  // directed, welded ids
  std::vector<std::uint32_t> loop;
  std::vector<std::uint32_t> outline;
  std::vector<Point2> outline_points;  // the outline in the patch's plane frame
  std::vector<std::uint32_t> corner_ids;
  std::vector<TextureSample> texture_records;
};

// Made for one structure, which it edits exclusively while it lives.
struct Simplifier {
  explicit Simplifier(MeshStructure& s) : structure(s) {}

  MeshStructure& structure;
  std::vector<std::uint32_t> material_classes;  // one class id per material, in table order
  std::unordered_map<std::string, std::uint32_t> class_by_text;  // compact JSON text -> class id; only looked up
  std::uint64_t start_count = 0;
  double max_error = 1e-5;
  double uv_tolerance_floor = 1e-5;
  double cos_limit = 1.0;
  // How far a collapse may take the removed vertex off the plane of a
  // triangle that moves with it; no bound when infinite. The turn limit
  // alone lets a collapse lower a face by its width times the limit, all of
  // a step as thin as that.
  double max_move = std::numeric_limits<double>::infinity();
  SimplifierScratch scratch;
};

// Material classes: two materials share a class exactly when their compact
// JSON texts are equal; ids are 0, 1, 2, ... in order of first appearance.
Simplifier new_simplifier(MeshStructure& s);

// Simplifies the structure; answers the live triangle count at the end.
std::uint64_t run_simplifier(Simplifier& simplifier, const SimplifyOptions& options);

// One pass of edge collapses over the welded vertices, stopping once the
// live count is at or below target; answers the triangles it removed. The
// stamps carry from one pass of a run to the next what the earlier passes
// found; a run starts with fresh ones. The normals are the run's table,
// which the pass completes and keeps exact.
std::uint64_t collapse_pass(Simplifier& simplifier, std::uint64_t target, EditStamps& stamps,
                            TriangleNormals& normals);

// The planar sweeps, from a live count, until one saves nothing, `sweeps`
// have run or live <= target; answers the live count at the end. The
// normals are the run's table, as above.
std::uint64_t simplify_coplanar_regions(Simplifier& simplifier, std::uint64_t live, std::uint64_t target,
                                        std::uint64_t sweeps, TriangleNormals& normals);

// Whether welded vertex w may take part in a collapse: it has live
// triangles, all with normals, and each of their plane groups agrees. It
// only reads the simplifier, so that several threads may ask at once, each
// with its own scratch.
bool vertex_attributes_agree(const Simplifier& simplifier, const TriangleNormals& normals, std::uint32_t w,
                             SimplifierScratch& scratch);

// Whether the triangles agree in material class and, for a textured
// material, map texture coordinates affinely over their plane. The form
// taking a scratch only reads the simplifier, as above.
bool group_attributes_agree(Simplifier& simplifier, std::span<const std::uint32_t> triangles);
bool group_attributes_agree(const Simplifier& simplifier, std::span<const std::uint32_t> triangles,
                            SimplifierScratch& scratch);

}  // namespace tessel
