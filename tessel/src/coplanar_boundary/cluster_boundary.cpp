// Boundary tracing of one facing group and the loop thinning routines.
#include "coplanar_boundary/cluster_boundary.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "mesh_structure2d/refine.h"
#include "mesh_structure2d/triangle_groups.h"

namespace tessel {
namespace {

// Turns projected triangles into closed boundary loops, one result per connected group. The
// triangles are built into a planar structure, optionally refined, then grouped; each group's
// boundary chains are filtered and thinned into loops. Source ids that yield no loops go to the
// caller's report, as either untraced or dropped. Thinning works on loop positions alone and
// leaves every loop of three or more points with at least three.
constexpr std::uint64_t kRefinePasses = 8;
constexpr double kLoopTolerance = 1e-7;
// Corners must agree in material, normals and texture coordinates.
constexpr std::uint8_t kFullMatch = 3;

double loop_area(const ClusterLoop& loop) {
  double twice = 0;
  for (std::size_t k = 0; k < loop.size(); ++k) {
    const Point2 p = loop[k].position, q = loop[(k + 1) % loop.size()].position;
    twice += p.x * q.y - p.y * q.x;
  }
  // The absolute value makes the result independent of winding, so holes and outer loops compare
  // by size alone.
  return std::fabs(0.5 * twice);
}

double euclid(Point2 d) { return std::sqrt(d.x * d.x + d.y * d.y); }

}  // namespace

std::vector<bool> collinear_vertex_flags(std::span<const LoopPoint> loop, double tolerance) {
  const std::size_t n = loop.size();
  std::vector<bool> flags(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 prev = loop[(i + n - 1) % n].position, cur = loop[i].position, next = loop[(i + 1) % n].position;
    const Point2 g = next - prev;
    const double h = std::hypot(g.x, g.y);
    const Point2 c = cur - prev;
    // The cross product over the neighbour distance is the height above their line: neighbours
    // (0,0) and (4,0) with the point (2,0.5) give 2 / 4 = 0.5. Testing h first avoids dividing by
    // zero when the neighbours coincide.
    flags[i] = h > 0 && std::fabs(c.y * g.x - c.x * g.y) / h <= tolerance;
  }
  return flags;
}

ClusterLoop simplify_loop(ClusterLoop loop, double tolerance) {
  const std::size_t n = loop.size();
  if (n < 4) return loop;
  const std::vector<bool> flags = collinear_vertex_flags(loop, tolerance);
  // Starting at an unflagged corner keeps a straight run from being split by the walk's start. If
  // every point is flagged, index 0 serves and is kept.
  std::size_t start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!flags[i]) {
      start = i;
      break;
    }
  }
  const auto at = [&loop, n](std::size_t raw) { return loop[raw % n].position; };
  std::vector<std::size_t> kept{start};
  for (std::size_t j = start + 1; j < start + n; ++j) {
    const std::size_t a = kept.back();
    const Point2 pa = at(a);
    const std::size_t s = a + 1;
    Point2 r = at(j + 1);
    // When the next point falls back onto the last kept one, the two give no direction, so the
    // farthest point of the pending run stands in as the line's end.
    if (euclid(r - pa) <= tolerance) {
      double farthest = -1;
      for (std::size_t k = s; k <= j; ++k) {
        const double d = euclid(at(k) - pa);
        if (d > farthest) {
          farthest = d;
          r = at(k);
        }
      }
    }
    const Point2 ar = r - pa;
    const double ar_length = std::hypot(ar.x, ar.y);
    // The count is what would remain after dropping j, plus one. With n = 4 and only the start
    // kept, j = start + 1 gives 1 + 4 - 1 = 4 and may go; j = start + 2 then gives 3 and must
    // stay.
    bool drop = flags[j % n] && kept.size() + n - (j - start) >= 4 && ar_length > 0;
    // Retests every point skipped since the last kept one, not just j, so small deviations along a
    // gentle curve cannot add up unnoticed.
    for (std::size_t k = s; drop && k <= j; ++k) {
      drop = std::fabs(cross(at(k) - pa, ar)) / ar_length <= tolerance;
    }
    if (!drop) kept.push_back(j);
  }
  // Raw indices can run past n: with n = 5 and start 2, kept 2, 4, 5 becomes 2, 4, 0 and sorts to
  // 0, 2, 4.
  for (std::size_t& k : kept) k %= n;
  std::sort(kept.begin(), kept.end());
  ClusterLoop result;
  result.reserve(kept.size());
  for (const std::size_t k : kept) result.push_back(loop[k]);
  return result;
}

std::vector<ClusterLoop> simplify_loops(std::vector<ClusterLoop> loops) {
  for (ClusterLoop& loop : loops) loop = simplify_loop(std::move(loop), kLoopTolerance);
  return loops;
}

std::vector<ClusterLoop> drop_small_loops(std::vector<ClusterLoop> loops, std::uint64_t largest,
                                           std::span<const double> areas, double threshold) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < loops.size(); ++i) {
    // The negated comparison also drops a loop whose area is NaN, unless it is the largest.
    if (i != largest && !(areas[i] >= threshold)) continue;
    if (kept != i) loops[kept] = std::move(loops[i]);
    ++kept;
  }
  loops.resize(kept);
  return loops;
}

std::optional<std::vector<ClusterLoop>> collect_group_loops(std::span<const BoundaryLoop2d> chains,
                                                             const BoundaryOptions& options) {
  for (const BoundaryLoop2d& chain : chains) {
    // One longer open chain rejects the whole group, even if its other chains close.
    if (!chain.closed && chain.points.size() > 2) return std::nullopt;
  }
  std::vector<ClusterLoop> loops;
  for (const BoundaryLoop2d& chain : chains) {
    if (chain.closed && chain.points.size() > 2) loops.push_back(chain.points);
  }
  if (loops.size() >= 2 && !options.refine) {
    std::vector<double> areas;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < loops.size(); ++i) {
      areas.push_back(loop_area(loops[i]));
      // Strict comparison lets the earliest of equal areas win.
      if (areas[i] > areas[largest]) largest = i;
    }
    if (areas[largest] != 0) {
      const double relative = options.min_relative_area * areas[largest];
      // The stricter minimum wins: with the defaults, a largest area of 50 gives 0.05, while 0.5
      // gives 0.0005 and the absolute 0.001 applies.
      const double threshold =
          std::isnan(relative) ? options.min_absolute_area : std::max(options.min_absolute_area, relative);
      loops = drop_small_loops(std::move(loops), largest, areas, threshold);
    }
  }
  return simplify_loops(std::move(loops));
}

std::vector<TracedGroup> trace_cluster_boundary(std::span<const Triangle2d> triangles, const BoundaryOptions& options,
                                                BoundaryReport& report) {
  if (triangles.empty()) return {};
  MeshStructure2d structure = new_structure2d(0, kFullMatch);
  if (!build_structure2d(structure, triangles, options.group_keys, options.attributes)) {
    for (const Triangle2d& t : triangles) report.untraced_ids.push_back(t.source_triangle);
    return {};
  }
  if (options.refine) refine_structure2d(structure, kRefinePasses);
  std::vector<TracedGroup> result;
  std::unordered_set<std::uint32_t> grouped;
  for (const std::vector<std::uint64_t>& members : group_structure2d_triangles(structure)) {
    std::vector<std::uint32_t> ids = structure2d_source_triangles(structure, members);
    // Recorded before tracing, so a group that fails below is reported as untraced and not also as
    // dropped.
    grouped.insert(ids.begin(), ids.end());
    const std::vector<BoundaryLoop2d> chains = structure2d_boundary(structure, std::span<const std::uint64_t>(members));
    std::optional<std::vector<ClusterLoop>> loops = collect_group_loops(chains, options);
    if (!loops || loops->empty()) {
      report.untraced_ids.insert(report.untraced_ids.end(), ids.begin(), ids.end());
      continue;
    }
    result.push_back({std::move(ids), std::move(*loops)});
  }
  for (const Triangle2d& t : triangles) {
    // Membership is by source id, so a triangle sharing its id with a grouped one is not reported.
    if (!grouped.contains(t.source_triangle)) report.dropped_ids.push_back(t.source_triangle);
  }
  return result;
}

}  // namespace tessel
