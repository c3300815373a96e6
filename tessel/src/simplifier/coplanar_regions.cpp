// The planar sweeps of the simplifier: around each welded vertex, every
// plane group of its triangles (the patch) is replaced by a triangulation of
// the patch's outline without the vertex, when that gives fewer triangles,
// covers the same area and makes no degenerate triangle.
//
// Only existing mesh vertex ids are used: each corner of a new triangle is a
// mesh vertex that the patch already used at that place, so normals, texture
// coordinates and materials travel with the ids unchanged. A replacement is
// all or nothing: every test runs before the first removal.
//
// Each sweep first runs the tests that come before the triangulation for
// every vertex that may have changed, all at once on the data-parallel pool;
// the walk in id order then skips the vertices none of whose patches passes
// them and whose triangles no replacement of the walk has touched. The walk
// makes the same replacements as testing every vertex in turn, whatever the
// number of threads, and only the walk triangulates. Triangle normals come
// from the run's table, completed at the start of each sweep.
#include <algorithm>
#include <cmath>

#include "geom2d/planar_measures.h"
#include "geom2d/triangulate.h"
#include "grid/integer_map.h"
#include "simplifier/edit_stamps.h"
#include "simplifier/simplifier.h"

namespace tessel {

namespace {

constexpr double kMinSpan = 1e-12;  // shorter lengths give no direction
constexpr double kMinArea = 1e-12;
constexpr double kAreaRelative = 1e-6;

using RegionEdge = std::pair<std::uint32_t, std::uint32_t>;

// The directed boundary of the patch: edges shared by two of its triangles
// with consistent winding cancel; false unless one start per vertex and at
// least three edges remain.
bool collect_boundary(const MeshStructure& s, std::span<const std::uint32_t> patch, std::vector<RegionEdge>& edges) {
  edges.clear();
  for (std::uint32_t t : patch) {
    for (int corner = 0; corner < 3; ++corner) {
      const RegionEdge edge{welded_corner(s, t, corner), welded_corner(s, t, (corner + 1) % 3)};
      const auto reverse = std::find(edges.begin(), edges.end(), RegionEdge{edge.second, edge.first});
      if (reverse != edges.end()) {
        edges.erase(reverse);
      } else {
        edges.push_back(edge);
      }
    }
  }
  if (edges.size() < 3) return false;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      if (edges[i].first == edges[j].first) return false;
    }
  }
  return true;
}

// Walks the boundary from the first edge's start; false unless the walk
// closes over every edge (one simple loop).
bool walk_loop(const std::vector<RegionEdge>& edges, std::vector<std::uint32_t>& loop) {
  loop.clear();
  const std::uint32_t start = edges.front().first;
  std::uint32_t x = start;
  std::size_t steps = 0;
  do {
    loop.push_back(x);
    const auto next = std::find_if(edges.begin(), edges.end(), [x](const RegionEdge& e) { return e.first == x; });
    if (next == edges.end()) return false;
    x = next->second;
    if (++steps > edges.size()) return false;
  } while (x != start);
  return loop.size() == edges.size();
}

// The loop without the centre. A centre on the loop must lie on a straight
// stretch: the boundary goes on through it within the cosine limit and it
// lies within the weld tolerance of the chord of its two neighbours.
bool outline_without_centre(const MeshStructure& s, std::uint32_t centre, const std::vector<std::uint32_t>& loop,
                            double cos_limit, std::vector<std::uint32_t>& outline) {
  outline.clear();
  const auto at = std::find(loop.begin(), loop.end(), centre);
  if (at == loop.end()) {
    outline = loop;
    return true;
  }
  const std::size_t p = static_cast<std::size_t>(at - loop.begin()), n = loop.size();
  const Point3 a = s.welded[loop[(p + n - 1) % n]].position;
  const Point3 b = s.welded[loop[(p + 1) % n]].position;
  const Point3 c = s.welded[centre].position;
  const double in = length(c - a), out = length(b - c);
  if (in >= kMinSpan && out >= kMinSpan) {
    if (!(dot((c - a) / in, (b - c) / out) >= cos_limit)) return false;
    const double chord = length(b - a);
    if (chord >= kMinSpan && length(cross(c - a, b - a)) / chord > weld_tolerance(s)) return false;
  }
  for (std::uint32_t w : loop) {
    if (w != centre) outline.push_back(w);
  }
  return true;
}

// A triangulation of the outline points whose triangles cover its area,
// first in loop order and then reversed (the vertex list with the points);
// its index triples refer to `outline` as it stands afterwards.
std::optional<std::vector<std::uint64_t>> covering_triangulation(std::vector<std::uint32_t>& outline,
                                                                 std::vector<Point2>& points, double area) {
  const double tolerance = std::max(kAreaRelative * area, kMinArea);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1) {
      std::reverse(outline.begin(), outline.end());
      std::reverse(points.begin(), points.end());
    }
    std::optional<std::vector<std::uint64_t>> indices = triangulatePolygon(points, false);
    if (!indices || indices->size() < 3 || indices->size() % 3 != 0) continue;
    double sum = 0;
    for (std::size_t i = 0; i < indices->size(); i += 3) {
      const Point2 p = points[(*indices)[i]], q = points[(*indices)[i + 1]], r = points[(*indices)[i + 2]];
      sum += std::fabs(cross(q - p, r - p)) / 2;
    }
    if (std::fabs(sum - area) <= tolerance) return indices;
  }
  return std::nullopt;
}

// The tests of a patch replacement before the triangulation: true when they
// pass, with the outline in scratch.outline and its points in the plane
// frame in scratch.outline_points.
bool patch_passes_outline_tests(const Simplifier& simplifier, std::uint32_t centre, Point3 normal,
                                std::span<const std::uint32_t> patch, SimplifierScratch& scratch) {
  const MeshStructure& s = simplifier.structure;
  // One triangle's outline has at most three corners, never fewer than the
  // patch's triangles plus two, so such a patch fails the count test below.
  if (patch.size() < 2) return false;
  if (!s.no_vertex_materials && !group_attributes_agree(simplifier, patch, scratch)) return false;
  if (!collect_boundary(s, patch, scratch.boundary_edges)) return false;
  if (!walk_loop(scratch.boundary_edges, scratch.loop)) return false;
  std::vector<std::uint32_t>& outline = scratch.outline;
  if (!outline_without_centre(s, centre, scratch.loop, simplifier.cos_limit, outline)) return false;
  if (outline.size() < 3 || outline.size() - 2 >= patch.size()) return false;

  const PlaneAxes axes = plane_frame(normal);
  std::vector<Point2>& points = scratch.outline_points;
  points.clear();
  points.reserve(outline.size());
  for (std::uint32_t w : outline) {
    const Point3 p = s.welded[w].position;
    points.push_back({dot(p, axes.u), dot(p, axes.v)});
  }
  return !(std::fabs(polygon_area_2d(points)) < kMinArea);
}

// The live triangles of w, in incident order.
void live_triangles_of(const MeshStructure& s, std::uint32_t w, std::vector<std::uint32_t>& out) {
  out.clear();
  for (std::uint32_t t : s.welded[w].incident) {
    if (!is_removed(s, t)) out.push_back(t);
  }
}

// True when no patch around w passes the outline tests, so that the sweep
// would leave w as it is.
bool offers_no_replacement(const Simplifier& simplifier, const TriangleNormals& normals, std::uint32_t w,
                           SimplifierScratch& scratch) {
  const MeshStructure& s = simplifier.structure;
  live_triangles_of(s, w, scratch.vertex_triangles);
  if (scratch.vertex_triangles.size() < 2) return true;
  PlaneGroups& groups = scratch.groups;
  plane_groups(s, normals, scratch.vertex_triangles, simplifier.cos_limit, groups);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (patch_passes_outline_tests(simplifier, w, groups.normal(g), groups.triangles(g), scratch)) return false;
  }
  return true;
}

// Replaces the patch around `centre` when every test passes; answers the
// triangles saved, 0 when the structure stays as it was.
std::uint64_t replace_patch(Simplifier& simplifier, std::uint32_t centre, Point3 normal,
                            std::span<const std::uint32_t> patch, EditStamps& stamps) {
  MeshStructure& s = simplifier.structure;
  SimplifierScratch& scratch = simplifier.scratch;
  if (!patch_passes_outline_tests(simplifier, centre, normal, patch, scratch)) return 0;
  std::vector<std::uint32_t>& outline = scratch.outline;
  std::vector<Point2>& points = scratch.outline_points;
  const double area = std::fabs(polygon_area_2d(points));
  const std::optional<std::vector<std::uint64_t>> indices = covering_triangulation(outline, points, area);
  if (!indices) return 0;

  IntegerMap<std::uint32_t, std::uint32_t> corner_of;
  for (std::uint32_t t : patch) {
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint32_t w = welded_corner(s, t, corner);
      if (!corner_of.find(w)) corner_of.insert(w, *corner_for_welded(s, t, w));
    }
  }
  std::vector<TriangleIndices> made;
  made.reserve(indices->size() / 3);
  for (std::size_t i = 0; i < indices->size(); i += 3) {
    const std::uint32_t a = outline[(*indices)[i]], b = outline[(*indices)[i + 1]], c = outline[(*indices)[i + 2]];
    const Point3 pa = s.welded[a].position, pb = s.welded[b].position, pc = s.welded[c].position;
    const std::optional<Point3> facing = sound_unit_normal(pa, pb, pc);
    if (!facing) return 0;
    const std::uint32_t ka = *corner_of.find(a), kb = *corner_of.find(b), kc = *corner_of.find(c);
    made.push_back(dot(*facing, normal) < 0 ? TriangleIndices{ka, kc, kb} : TriangleIndices{ka, kb, kc});
  }

  touch_corners(stamps, s, patch);
  for (std::uint32_t t : patch) remove_triangle(s, t);
  for (const TriangleIndices& corners : made) {
    const auto id = static_cast<std::uint32_t>(s.triangles.size());
    s.triangles.push_back(corners);
    link_triangle(s, id);
  }
  return patch.size() - made.size();
}

}  // namespace

std::uint64_t simplify_coplanar_regions(Simplifier& simplifier, std::uint64_t live, std::uint64_t target,
                                        std::uint64_t sweeps, TriangleNormals& normals) {
  MeshStructure& s = simplifier.structure;
  SimplifierScratch& scratch = simplifier.scratch;
  EditStamps stamps;
  for (std::uint64_t k = 0; k < sweeps && live > target; ++k) {
    fit_edit_stamps(stamps, s);
    normals.extend(s);
    mark_idle_vertices<SimplifierScratch>(stamps, vertices_to_test(stamps, s, false),
                                          [&](std::uint32_t w, SimplifierScratch& own) {
                                            return offers_no_replacement(simplifier, normals, w, own);
                                          });
    std::uint64_t saved = 0;
    for (std::uint32_t w = 0; w < s.welded.size(); ++w) {
      if (idle_untouched(stamps, w)) continue;
      std::uint64_t saved_here = 0;
      live_triangles_of(s, w, scratch.vertex_triangles);
      if (scratch.vertex_triangles.size() >= 2) {
        plane_groups(s, normals, scratch.vertex_triangles, simplifier.cos_limit, scratch.groups);
        for (std::size_t g = 0; g < scratch.groups.size(); ++g) {
          saved_here += replace_patch(simplifier, w, scratch.groups.normal(g), scratch.groups.triangles(g), stamps);
        }
      }
      if (saved_here == 0) mark_idle(stamps, w);
      saved += saved_here;
    }
    if (saved == 0) break;
    live -= saved;
  }
  return live;
}

}  // namespace tessel
