// triangulatePolygon: checks the outline, adds the slab grid for outlines of
// 100 or more vertices, runs the ear clipper and, on request, the T-junction
// passes.
#include "geom2d/triangulate.h"

#include "geom2d/box2.h"
#include "geom2d/ear_clip.h"
#include "geom2d/t_junctions.h"
#include "geom2d/vertex_slab_grid.h"

namespace tessel {
namespace {

constexpr std::uint64_t kGridThreshold = 100;
// A pass splits a triangle on one edge at most, so vertices on a second edge wait for a later
// pass; the cap bounds that repetition.
constexpr int kMaxTJunctionPasses = 8;

}  // namespace

std::optional<std::vector<std::uint64_t>> triangulatePolygon(std::span<const Point2> outline,
                                                             bool repair_t_junctions) {
  const std::uint64_t n = outline.size();
  if (n < 3) return std::nullopt;
  const Box2 box = bounding_box(outline);

  std::optional<VertexSlabGrid> grid;
  if (n >= kGridThreshold) {
    const Point2 extent = box.extent();
    // slab_index divides by the extent of each axis, so a box flat in either one cannot carry a
    // grid.
    if (extent.y <= 0.0 || extent.x <= 0.0) return std::nullopt;
    // With n = 100 this gives floor(sqrt(100)) + 1 = 11 slabs per axis.
    grid = build_vertex_slab_grid(outline, box);
  }

  std::optional<std::vector<std::uint64_t>> triangles = clip_ears(make_ear_clip_state(outline, std::move(grid)));
  if (!triangles || !repair_t_junctions) return triangles;

  // Passes replace only the triangle list, not the outline, so one index serves them all.
  const SortedXIndex index = make_sorted_x_index(outline);
  const OutlineTolerances tolerances = outline_tolerances(box);
  for (int pass = 0; pass < kMaxTJunctionPasses; ++pass) {
    TJunctionPass result = split_t_junctions(outline, *triangles, index, tolerances.merge_tol, tolerances.edge_eps);
    *triangles = std::move(result.triangles);
    // Without a split the list came back unchanged, and another pass would repeat the same result.
    if (!result.split) break;
  }
  return triangles;
}

}  // namespace tessel
