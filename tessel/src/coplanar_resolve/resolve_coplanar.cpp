// Plane-by-plane resolution: frame, facing groups, covered filter, boundary
// tracing, regions, then the plane tiling.
#include "coplanar_resolve/resolve_coplanar.h"

#include <algorithm>
#include <cmath>

#include "coplanar_boundary/cluster_boundary.h"
#include "coplanar_projection/covered_triangles.h"
#include "coplanar_resolve/region_fragments.h"
#include "predicates/vector.h"

namespace tessel {
namespace {

// Filled by up to four collect_regions calls, one per side and facing. Until the tiling succeeds,
// handled holds only triangles that ended up in no region; the regions' own sources are added
// afterwards.
struct PlaneWork {
  ClusterFrame frame;
  std::vector<std::uint32_t> handled[2];
  std::vector<CoplanarRegion> regions;
};

// Shoelace sum over all loops together, so a hole running opposite to its outer loop subtracts: a
// counter-clockwise 4 by 4 square with a clockwise unit hole gives 16 - 1 = 15.
double summed_area(const std::vector<Loop2>& loops) {
  double total = 0;
  for (const Loop2& loop : loops) {
    if (loop.size() < 3) continue;
    double sum = 0;
    for (std::size_t k = 0; k < loop.size(); ++k) {
      const Point2 p = loop[k], q = loop[(k + 1) % loop.size()];
      sum += p.x * q.y - p.y * q.x;
    }
    total += 0.5 * sum;
  }
  return total;
}

// False when a traced group of the list cannot be closed: the plane is given up.
bool collect_regions(PlaneWork& work, std::uint8_t side, const ClipSide& operand,
                     std::span<const std::uint32_t> triangles, std::int32_t orientation) {
  const Mesh& mesh = operand.mesh;
  const std::vector<Triangle2d> projected = project_cluster_triangles(mesh, triangles, work.frame);
  const std::vector<Triangle2d> kept = drop_covered_triangles(projected);
  std::vector<std::uint32_t>& handled = work.handled[side];
  // A covered triangle gets no region but still counts as handled, because the triangles covering
  // it stand for its area. Equal sizes mean nothing was dropped, and the set is not built.
  if (kept.size() < projected.size()) {
    TriangleSet kept_ids;
    for (const Triangle2d& t : kept) kept_ids.insert(t.source_triangle);
    for (const std::uint32_t t : triangles) {
      if (!kept_ids.contains(t)) handled.push_back(t);
    }
  }
  std::vector<std::uint32_t> kept_ids;
  kept_ids.reserve(kept.size());
  for (const Triangle2d& t : kept) kept_ids.push_back(t.source_triangle);
  const std::vector<std::optional<TriangleCornerAttributes2d>> attributes = coplanar_attributes_gather(mesh, kept_ids);
  // One key per kept triangle, in the order of kept: the material of its first corner, or 0
  // throughout when the mesh has no materials.
  std::vector<std::uint32_t> keys;
  keys.reserve(kept.size());
  for (const Triangle2d& t : kept) {
    keys.push_back(mesh.vertex_materials ? (*mesh.vertex_materials)[mesh.triangles[t.source_triangle][0]] : 0);
  }
  BoundaryOptions options;
  options.group_keys = keys;
  options.attributes = attributes;
  BoundaryReport report;
  std::vector<TracedGroup> groups = trace_cluster_boundary(kept, options, report);
  // Triangles the tracing dropped yield no region either, yet are reported as handled so that the
  // clips skip them.
  handled.insert(handled.end(), report.dropped_ids.begin(), report.dropped_ids.end());
  if (!report.untraced_ids.empty()) return false;
  for (TracedGroup& g : groups) {
    std::vector<Loop2> loops;
    loops.reserve(g.loops.size());
    for (const ClusterLoop& loop : g.loops) {
      Loop2 points;
      points.reserve(loop.size());
      for (const LoopPoint& p : loop) points.push_back(p.position);
      loops.push_back(std::move(points));
    }
    // Brings the loops to the non-negative area CoplanarRegion requires; from here on the facing
    // lives only in orientation. A clockwise unit square sums to -1 and is reversed. All loops
    // turn together, so holes stay opposite to their outer loop. The negated test also sends a NaN
    // sum this way.
    if (!(summed_area(loops) >= 0)) loops = reverse_loops(std::move(loops));
    const std::optional<std::span<const std::uint32_t>> map =
        operand.source.material_map ? std::optional<std::span<const std::uint32_t>>(*operand.source.material_map)
                                    : std::nullopt;
    // Must be built before the next line moves source_ids out of the group.
    CoplanarAttributeIndex index = coplanar_attributes_index(mesh, g.source_ids, work.frame, map);
    work.regions.push_back({std::move(g.source_ids), std::move(loops), std::move(index), orientation, side});
  }
  return true;
}

// Everything is gathered in a local PlaneWork, so an early return discards the handled lists along
// with the regions and nothing of a failed plane reaches the result.
std::optional<PlaneOutcome> resolve_plane(const ClipSide& first, const ClipSide& second, const MatchedCluster& plane) {
  // The point of the plane nearest the world origin, for a unit normal: normal (0,0,1) with offset
  // -2 gives (0,0,2).
  const Point3 origin = plane.normal * -plane.offset;
  // Both operands' corners go into one frame, so that their regions share the same 2-D coordinates
  // and can be overlaid.
  std::vector<Point3> points;
  collect_triangle_positions(first.mesh, plane.first_triangles, points);
  collect_triangle_positions(second.mesh, plane.second_triangles, points);
  PlaneWork work{build_cluster_frame(plane.normal, origin, points), {}, {}};
  for (const std::uint8_t side : {std::uint8_t{0}, std::uint8_t{1}}) {
    const ClipSide& operand = side == 0 ? first : second;
    const std::vector<std::uint32_t>& list = side == 0 ? plane.first_triangles : plane.second_triangles;
    // Each facing is traced separately, so opposite faces of one operand never cover each other or
    // share a region. Degenerate triangles count as aligned.
    std::vector<std::uint32_t> aligned, opposed;
    for (const std::uint32_t t : list) {
      const TriangleIndices& v = operand.mesh.triangles[t];
      const std::int32_t o = triangle_orientation(operand.mesh.positions[v[0]], operand.mesh.positions[v[1]],
                                                  operand.mesh.positions[v[2]], plane.normal);
      (o > 0 ? aligned : opposed).push_back(t);
    }
    if (!aligned.empty() && !collect_regions(work, side, operand, aligned, 1)) return std::nullopt;
    if (!opposed.empty() && !collect_regions(work, side, operand, opposed, -1)) return std::nullopt;
  }
  PlaneOutcome outcome;
  // Without regions the plane still succeeds: it yields no fragments, only the triangles already
  // marked as handled.
  if (!work.regions.empty()) {
    std::optional<SideFragments> tiled = tile_plane_regions(work.regions, first, second, plane);
    if (!tiled) return std::nullopt;
    outcome.fragments[0] = std::move(tiled->first);
    outcome.fragments[1] = std::move(tiled->second);
    // Only now do fragments stand for the source triangles, so only now may the clips skip them.
    for (const CoplanarRegion& region : work.regions) {
      std::vector<std::uint32_t>& handled = work.handled[region.side];
      handled.insert(handled.end(), region.source_ids.begin(), region.source_ids.end());
    }
  }
  outcome.handled[0] = std::move(work.handled[0]);
  outcome.handled[1] = std::move(work.handled[1]);
  return outcome;
}

}  // namespace

// The cross product's length over the longest edge l is the triangle's height, which must exceed
// both 1e-7 * l and 1e-15 for the direction to count; with l = 2 that is 2e-7. Thinner triangles,
// those perpendicular to the normal and those with NaN coordinates fail a comparison and answer 1.
std::int32_t triangle_orientation(Point3 a, Point3 b, Point3 c, Point3 normal) {
  const Point3 x = cross(b - a, c - a);
  const double l = std::sqrt(nan_max(length_sq(b - a), nan_max(length_sq(c - a), length_sq(c - b))));
  const double x_length = length(x);
  if (length_sq(x) > 0 && x_length > l * std::max(1e-7 * l, 1e-15) && dot(x / x_length, normal) < 0) return -1;
  return 1;
}

// Flips the sign of each loop's area, which is what collect_regions relies on.
std::vector<Loop2> reverse_loops(std::vector<Loop2> loops) {
  for (Loop2& loop : loops) {
    if (loop.size() >= 2) std::reverse(loop.begin(), loop.end());
  }
  return loops;
}

CoplanarResult resolve_coplanar(const ClipSide& first, const ClipSide& second, CoplanarContext& context) {
  CoplanarResult result;
  const std::span<const MatchedCluster> pairs = find_coplanar_clusters(context, first.mesh, second.mesh);
  for (const MatchedCluster& plane : pairs) {
    std::optional<PlaneOutcome> outcome = resolve_plane(first, second, plane);
    // Fragments and handled triangles are taken together or not at all: fragments alone would
    // double the surface, and handled triangles alone would leave it open.
    if (!outcome) continue;
    for (Fragment& f : outcome->fragments[0]) result.fragments.push_back(std::move(f));
    for (Fragment& f : outcome->fragments[1]) {
      // The regions were built with the second mesh's own winding, so a flipped operand's
      // fragments are turned here, after the tiling.
      if (second.source.flip) f.corners = reverse_corners(f.corners);
      result.fragments.push_back(std::move(f));
    }
    // The sets gather over all planes, and a triangle listed twice is held once.
    result.first_handled.insert(outcome->handled[0].begin(), outcome->handled[0].end());
    result.second_handled.insert(outcome->handled[1].begin(), outcome->handled[1].end());
  }
  return result;
}

}  // namespace tessel
