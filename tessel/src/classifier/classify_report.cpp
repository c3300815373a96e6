// Running the analyses behind the classification report.
#include "classifier/classify_report.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "analyzer/boundary_loops.h"
#include "analyzer/edge_table.h"
#include "analyzer/open_edges.h"
#include "analyzer/rim_gaps.h"
#include "analyzer/self_intersections.h"
#include "analyzer/topology.h"
#include "analyzer/triangle_quality.h"
#include "structure/edge_map.h"

namespace tessel {

namespace {

// Gathers the counts, holes, volume, area and bounds of one welded structure into a
// ClassifyReport. The edge counts come first, because a boundary edge is the condition for
// examining the rim. The gaps found there then decide both which boundary loops are measured as
// holes and which watertight class is given. The helpers only read the structure and hand results
// on as return values and arguments.
struct EdgeCounts {
  std::uint64_t boundary = 0;      // edges of one triangle
  std::uint64_t non_manifold = 0;  // edges of more than two
};

EdgeCounts count_edges(const MeshStructure& s) {
  const EdgeTable edges(s);
  EdgeCounts counts;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const std::size_t triangles = edges.triangles(e).size();
    if (triangles == 1) ++counts.boundary;
    // An edge of exactly two triangles adds to neither count; one of five triangles still adds
    // just 1 here.
    if (triangles > 2) ++counts.non_manifold;
  }
  return counts;
}

// The t-junction count and the gaps, from one matching of the open
// half-edges.
struct RimFindings {
  std::uint64_t t_junctions = 0;
  std::vector<HoleGap> gaps;
};

RimFindings examine_rim(const MeshStructure& s) {
  const OpenEdgeMatches matches = match_open_half_edges(s);
  return {find_t_junctions(s, matches).size(), find_holes(s, matches)};
}

// The boundary loops with at least one edge along a gap.
std::vector<HoleInfo> holes_along(const MeshStructure& s, const std::vector<HoleGap>& gaps) {
  std::unordered_set<std::uint64_t> gap_edges;
  gap_edges.reserve(gaps.size());
  for (const HoleGap& gap : gaps) gap_edges.insert(edge_key(gap.from, gap.to));
  std::vector<HoleInfo> holes;
  for (const BoundaryLoop& loop : find_boundary_loops(s)) {
    const std::size_t n = loop.size();
    for (std::size_t j = 0; j < n; ++j) {
      // The modulo closes the loop: with n = 4 the last step, j = 3, pairs loop[3] with loop[0].
      if (gap_edges.contains(edge_key(loop[j], loop[(j + 1) % n]))) {
        holes.push_back(measure_hole(s, loop));
        // One matching edge is enough; going on would add the same loop again for each further gap
        // along it.
        break;
      }
    }
  }
  // Stable, so loops of equal perimeter keep the order in which they were found.
  std::stable_sort(holes.begin(), holes.end(),
                   [](const HoleInfo& a, const HoleInfo& b) { return a.perimeter > b.perimeter; });
  return holes;
}

// p0 . (p1 x p2), grouped as the report's volume defines it.
double triple_product(Point3 p0, Point3 p1, Point3 p2) {
  // Six times the signed volume of the tetrahedron from the origin to the triangle: (1,0,0),
  // (0,1,0), (0,0,1) give 1, and swapping two corners gives -1. Regrouping the terms can change
  // the rounding.
  return (p0.x * (p1.y * p2.z - p1.z * p2.y) + p0.y * (p1.z * p2.x - p2.z * p1.x)) + (p1.x * p2.y - p2.x * p1.y) * p0.z;
}

}  // namespace

const char* watertight_class_text(WatertightClass c) {
  switch (c) {
    case WatertightClass::ManifoldWatertight:
      return "manifold-watertight";
    case WatertightClass::Watertight:
      return "watertight";
    case WatertightClass::NonWatertight:
      break;
  }
  return "non-watertight";
}

HoleInfo measure_hole(const MeshStructure& s, const std::vector<std::uint32_t>& loop) {
  const std::size_t n = loop.size();
  HoleInfo hole;
  hole.edgeCount = n;
  Point3 sum, newell;
  for (std::size_t j = 0; j < n; ++j) {
    const Point3 p = s.welded[loop[j]].position, q = s.welded[loop[(j + 1) % n]].position;
    hole.perimeter += length(q - p);
    sum = sum + p;
    // Newell sums: the square (0,0,0), (1,0,0), (1,1,0), (0,1,0) gets z = 2 from its third edge
    // and 0 from the rest, twice its area, so the normal becomes (0,0,1).
    newell.x += (p.y - q.y) * (p.z + q.z);
    newell.y += (p.z - q.z) * (p.x + q.x);
    newell.z += (p.x - q.x) * (p.y + q.y);
  }
  const double count = static_cast<double>(n);
  hole.center = {sum.x / count, sum.y / count, sum.z / count};
  const double squared = length_sq(newell);
  // An exactly zero sum, as from a loop that encloses no area, has no direction and takes +z; a
  // tiny but nonzero one takes the default Point3 instead.
  if (squared == 0) {
    hole.normal = {0, 0, 1};
  } else {
    const double len = std::sqrt(squared);
    hole.normal = len < kMinNormalLength ? Point3{} : newell / len;
  }
  return hole;
}

ClassifyReport classify_mesh(const MeshStructure& s, bool dsi) {
  ClassifyReport report;
  const EdgeCounts edges = count_edges(s);
  report.boundaryEdgeCount = edges.boundary;
  report.nonManifoldEdgeCount = edges.non_manifold;
  report.nonManifoldVertexCount = find_non_manifold_vertices(s).size();
  RimFindings rim;
  // Without boundary edges rim keeps its defaults, so the t-junction count is 0 and no hole is
  // listed.
  if (edges.boundary > 0) rim = examine_rim(s);
  report.tJunctionCount = rim.t_junctions;
  report.degenerateTriangleCount = find_degenerate_triangles(s).size();
  report.duplicateTriangleCount = find_duplicate_triangles(s).size();
  report.componentCount = find_components(s).size();
  report.isOrientable = find_misoriented_edges(s).empty();
  if (dsi) report.selfIntersectionCount = static_cast<std::int64_t>(count_self_intersections(s));
  if (!rim.gaps.empty()) report.holes = holes_along(s, rim.gaps);

  // On a closed, consistently oriented surface the origin's position cancels out of the volume; on
  // an open one the sum depends on where the mesh lies.
  for (const TriangleCorners& p : live_triangle_corners(s)) {
    report.volume += triple_product(p[0], p[1], p[2]) / 6;
    report.surfaceArea += 0.5 * length(cross(p[1] - p[0], p[2] - p[0]));
  }

  report.triangleCount = s.triangles.size() - s.removed_count;
  report.positionCount = static_cast<std::uint64_t>(
      std::count_if(s.welded.begin(), s.welded.end(), [](const WeldedVertex& w) { return !w.incident.empty(); }));
  report.aabb = s.bounds;

  // Gaps are tested first because they outrank the rest: 4 boundary edges without a gap still give
  // Watertight. When neither branch applies, the default ManifoldWatertight stands.
  if (!rim.gaps.empty()) {
    report.watertightClass = WatertightClass::NonWatertight;
  } else if (edges.boundary > 0 || edges.non_manifold > 0 || report.nonManifoldVertexCount > 0) {
    report.watertightClass = WatertightClass::Watertight;
  }
  return report;
}

}  // namespace tessel
