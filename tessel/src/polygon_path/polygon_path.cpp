// Polygon path construction and the edge grid's segment query.
#include "polygon_path/polygon_path.h"

#include <algorithm>
#include <cmath>

#include "geom2d/box2.h"
#include "geom2d/slab_index.h"

namespace tessel {
namespace {

// An absolute bound on the cross product of vectors that are not normalised, so it depends on
// length as well as angle: two perpendicular edges of length 1e-11 give 1e-22 and count as
// parallel.
constexpr double kParallelCross = 1e-20;

// The slab of v on one axis; every value falls in slab 0 of a flat axis.
std::uint64_t slab_of(double v, double min, double extent, std::uint64_t cells) {
  // Without extent there is nothing to divide into slabs. The negated test sends a NaN extent here
  // too.
  if (!(extent > 0.0)) return 0;
  return slab_index(v, min, extent, cells);
}

struct SlabRange {
  std::uint64_t first;
  std::uint64_t last;
};

// An edge may run in either direction, so its end slabs are sorted; the loops over a range rely on
// first <= last.
SlabRange slab_range(double a, double b, double min, double extent, std::uint64_t cells) {
  const std::uint64_t sa = slab_of(a, min, extent, cells);
  const std::uint64_t sb = slab_of(b, min, extent, cells);
  return {std::min(sa, sb), std::max(sa, sb)};
}

}  // namespace

PolygonPath build_polygon_path(std::vector<Point2> points) {
  const std::uint64_t n = points.size();
  // The box and the slab count must be taken before points is moved into the path.
  const Box2 box = bounding_box(points);
  const std::uint64_t cells = slab_count(n);
  PolygonPath path{std::move(points), box.min, box.max, box.extent(), cells,
                   std::vector<Bitset>(cells, Bitset(n)), std::vector<Bitset>(cells, Bitset(n))};
  for (std::uint64_t e = 0; e < n; ++e) {
    const Point2 a = path.points[e];
    const Point2 b = path.points[(e + 1) % n];
    const SlabRange xs = slab_range(a.x, b.x, path.min.x, path.extent.x, cells);
    const SlabRange ys = slab_range(a.y, b.y, path.min.y, path.extent.y, cells);
    // The edge is entered in each slab between its ends, not just in the end slabs. Otherwise a
    // short segment beside the middle of a long edge would miss it.
    for (std::uint64_t c = xs.first; c <= xs.last; ++c) path.columns[c].set(e);
    for (std::uint64_t r = ys.first; r <= ys.last; ++r) path.rows[r].set(e);
  }
  return path;
}

std::vector<std::uint64_t> path_edge_candidates(const PolygonPath& path, Point2 p, Point2 q) {
  const std::uint64_t n = path.points.size();
  const SlabRange xs = slab_range(p.x, q.x, path.min.x, path.extent.x, path.cells);
  const SlabRange ys = slab_range(p.y, q.y, path.min.y, path.extent.y, path.cells);
  Bitset columns(n);
  for (std::uint64_t c = xs.first; c <= xs.last; ++c) columns.unite(path.columns[c]);
  Bitset rows(n);
  for (std::uint64_t r = ys.first; r <= ys.last; ++r) rows.unite(path.rows[r]);
  // An edge must share a column and a row with the segment. A diagonal edge is entered over its
  // whole box, so a candidate may still be far from the segment, and the exact test has to follow.
  columns.intersect(rows);
  std::vector<std::uint64_t> candidates;
  columns.list(candidates);
  return candidates;
}

std::optional<EdgeCrossing> find_edge_crossing(const PolygonPath& path, Point2 p, Point2 q, std::uint64_t e) {
  const std::uint64_t n = path.points.size();
  // Without points there are no edges, and the remainders below would divide by zero.
  if (n == 0) return std::nullopt;
  const Point2 r = q - p;
  for (const std::uint64_t j : path_edge_candidates(path, p, q)) {
    // Neighbours share an end with e and would meet it there each time. With n = 5 and e = 0 this
    // skips edges 0, 1 and 4.
    if (j == e || j == (e + 1) % n || (j + 1) % n == e) continue;
    const Point2 h = path.points[j];
    const Point2 l = path.points[(j + 1) % n] - h;
    const Point2 w = h - p;
    const double d = cross(l, r);
    if (std::fabs(d) <= kParallelCross) continue;
    // Solves p + s*r = h + t*l. For p = (0,0), q = (4,0) and an edge from (1,-1) to (1,1), d is
    // -8, s is 0.25 and t is 0.5.
    const double s = cross(l, w) / d;
    const double t = cross(r, w) / d;
    // Candidates come in ascending order, so the first hit is the lowest edge number, not the
    // crossing nearest to p.
    if (0.0 <= s && s <= 1.0 && 0.0 <= t && t <= 1.0) return EdgeCrossing{j, s};
  }
  return std::nullopt;
}

std::optional<std::uint64_t> find_crossing_edge(const PolygonPath& path, Point2 p, Point2 q, std::uint64_t e) {
  const std::optional<EdgeCrossing> crossing = find_edge_crossing(path, p, q, e);
  // Edge 0 is a valid answer, so callers must test for presence and not for a nonzero number.
  if (!crossing) return std::nullopt;
  return crossing->edge;
}

}  // namespace tessel
