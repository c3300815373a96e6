// The direct tiling road and the cutting fallback of region
// re-triangulation.
#include "coplanar_reconstruct/reconstruct_region.h"

#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "geom2d/hole_bridging.h"
#include "geom2d/planar_measures.h"
#include "geom2d/triangulate.h"
#include "polygon_arrangement/polygon_arrangement.h"
#include "polygon_path/path_nesting.h"
#include "polygon_path/simple_paths.h"
#include "predicates/vector.h"
#include "seeded_hash.h"

namespace tessel {
namespace {

// Tiles a region by two routes that call each other. reconstruct_region cleans the loops, joins
// holes to their outlines, triangulates and checks areas; when a check fails it drops its partial
// result and hands the snapped loops to reconstruct_via_arrangement, which cuts them at one height
// and calls reconstruct_region on both halves with depth + 1. This limit ends the recursion: a
// call at depth 6 may still tile directly but can no longer cut.
constexpr std::uint64_t kMaxCutDepth = 5;

using RegionCellKey = std::pair<std::int64_t, std::int64_t>;

// Converting a double outside the 64-bit range is undefined, so such values are pinned to the
// limits and NaN goes to 0. The upper literal rounds to 2^63 as a double, hence the >= test.
std::int64_t saturated_floor(double v) {
  const double k = std::floor(v);
  if (std::isnan(k)) return 0;
  if (k >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (k <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(k);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Starts inverted, so a box that took in no point keeps an infinite min.x; reconstruct_region
// tests that to recognise empty input.
struct Box {
  Point2 min{kInf, kInf};
  Point2 max{-kInf, -kInf};
};

Box box_of(std::span<const Loop2> loops) {
  Box box;
  for (const Loop2& loop : loops) {
    for (const Point2& p : loop) {
      box.min = {nan_min(box.min.x, p.x), nan_min(box.min.y, p.y)};
      box.max = {nan_max(box.max.x, p.x), nan_max(box.max.y, p.y)};
    }
  }
  return box;
}

// Cells are t wide, so a stored point within t of p lies in p's cell or one of its eight
// neighbours. The table spans all loops, which makes near points of different loops exactly equal.
// The first match found is used, not the nearest, so the result depends on input order.
std::vector<Loop2> snap_loops(std::span<const Loop2> loops, double t) {
  std::unordered_map<RegionCellKey, std::vector<Point2>, SeededHash> table;
  std::vector<Loop2> snapped;
  for (const Loop2& loop : loops) {
    Loop2 out;
    for (const Point2& p : loop) {
      const RegionCellKey cell{saturated_floor(p.x / t), saturated_floor(p.y / t)};
      std::optional<Point2> representative;
      if (!table.empty()) {
        for (std::int64_t i = -1; i <= 1 && !representative; ++i) {
          for (std::int64_t j = -1; j <= 1 && !representative; ++j) {
            const auto found = table.find({cell.first + i, cell.second + j});
            if (found == table.end()) continue;
            for (const Point2& q : found->second) {
              const Point2 d = q - p;
              if (dot(d, d) <= t * t) {
                representative = q;
                break;
              }
            }
          }
        }
      }
      // Only points without a representative are stored, so chains do not drift: with points at 0,
      // 0.8t and 1.6t, the second moves to 0 while the third, 1.6t from 0, stays and becomes a
      // representative.
      if (!representative) table[cell].push_back(p);
      const Point2 point = representative.value_or(p);
      // Snapping can merge neighbours in a loop; repeats are skipped here and across the closing
      // edge below, and a loop left with fewer than three points disappears.
      if (out.empty() || !(out.back() == point)) out.push_back(point);
    }
    while (out.size() >= 2 && out.back() == out.front()) out.pop_back();
    if (out.size() >= 3) snapped.push_back(std::move(out));
  }
  return snapped;
}

// Adding 0.0 turns -0.0 into +0.0, so coordinates that compare equal also have equal bits.
std::pair<std::uint64_t, std::uint64_t> exact_key(Point2 p) {
  return {std::bit_cast<std::uint64_t>(p.x + 0.0), std::bit_cast<std::uint64_t>(p.y + 0.0)};
}

// When a point comes up again, the stretch since its first visit is cut out as a loop of its own.
// A B C A D E gives A B C and A D E; a spike such as A B A yields two points and is discarded.
std::vector<Loop2> split_pinches(const std::vector<Loop2>& loops) {
  std::vector<Loop2> result;
  for (const Loop2& loop : loops) {
    std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, std::size_t, SeededHash> seen;
    Loop2 working;
    for (const Point2& p : loop) {
      const auto key = exact_key(p);
      const auto found = seen.find(key);
      if (found != seen.end()) {
        const std::size_t k = found->second;
        Loop2 sub(working.begin() + static_cast<std::ptrdiff_t>(k), working.end());
        // The recorded positions of the removed points would refer past the shortened list, so
        // they are forgotten; p itself is entered again at position k just below.
        for (const Point2& q : sub) seen.erase(exact_key(q));
        working.resize(k);
        if (sub.size() >= 3) result.push_back(std::move(sub));
      }
      seen[key] = working.size();
      working.push_back(p);
    }
    if (working.size() >= 3) result.push_back(std::move(working));
  }
  return result;
}

// Returns twice the signed area, which the callers halve: (0,0), (2,0), (0,2) gives 4 for an area
// of 2.
double signed_area(const RegionTriangle& t) { return cross(t[1] - t[0], t[2] - t[0]); }

bool inside_even_odd(std::span<const Loop2> loops, Point2 c) {
  bool inside = false;
  for (const Loop2& loop : loops) {
    for (std::size_t k = 0; k < loop.size(); ++k) {
      const Point2 p = loop[k], q = loop[(k + 1) % loop.size()];
      // The half-open range in y counts a vertex shared by two edges once when the boundary passes
      // through it, and skips horizontal edges, so the division below has a nonzero divisor.
      if ((p.y <= c.y && c.y < q.y) || (q.y <= c.y && c.y < p.y)) {
        if (p.x + (c.y - p.y) / (q.y - p.y) * (q.x - p.x) > c.x) inside = !inside;
      }
    }
  }
  return inside;
}

double mean_y(std::span<const Point2> points) {
  double sum = 0;
  for (const Point2& p : points) sum += p.y;
  return points.empty() ? 0 : sum / static_cast<double>(points.size());
}

std::optional<std::vector<RegionTriangle>> reconstruct_via_arrangement(const std::vector<Loop2>& snapped,
                                                                       const std::vector<PolygonPath>& paths,
                                                                       const std::vector<NestedPath>& groups,
                                                                       std::uint64_t depth) {
  if (depth > kMaxCutDepth || snapped.empty()) return std::nullopt;
  const Box box = box_of(snapped);
  const double height = box.max.y - box.min.y;
  if (!(height > 0)) return std::nullopt;
  double h = (box.max.y + box.min.y) / 2;
  double largest = 0;
  for (const NestedPath& group : groups) {
    for (const std::uint64_t hole : group.holes) {
      const double area = std::fabs(polygon_area_2d(paths[hole].points));
      if (area > largest) {
        largest = area;
        // The mean height of the largest hole's vertices lies between its lowest and highest
        // point, so the cut runs through that hole and opens it.
        h = mean_y(paths[hole].points);
      }
    }
  }
  // Keeps the cut at least 0.1% of the height away from both ends, so neither half is the whole
  // region: for y from 0 to 10 it stays within 0.01 to 9.99.
  const double y_cut = std::min(std::max(h, box.min.y + 0.001 * height), box.max.y - 0.001 * height);
  const double o = std::max(box.max.x - box.min.x, height);
  // The rectangle overhangs the region on the left, right and bottom, so its top side at y_cut is
  // the one that divides it.
  const std::vector<Loop2> rectangle{
      {{box.min.x - o, box.min.y - o}, {box.max.x + o, box.min.y - o}, {box.max.x + o, y_cut}, {box.min.x - o, y_cut}}};
  constexpr std::uint8_t kOps[] = {1, 2};
  const ArrangementOutput halves = collect_arrangement_faces(snapped, rectangle, kOps, std::nullopt);
  if (!halves) return std::nullopt;
  std::optional<std::vector<RegionTriangle>> lower = reconstruct_region((*halves)[0], depth + 1);
  if (!lower) return std::nullopt;
  std::optional<std::vector<RegionTriangle>> upper = reconstruct_region((*halves)[1], depth + 1);
  if (!upper) return std::nullopt;
  lower->insert(lower->end(), upper->begin(), upper->end());
  return lower;
}

}  // namespace

std::optional<std::vector<RegionTriangle>> reconstruct_region(std::span<const Loop2> loops, std::uint64_t depth) {
  const Box input_box = box_of(loops);
  const double t = 1e-6 * std::hypot(input_box.max.x - input_box.min.x, input_box.max.y - input_box.min.y);
  // Snapping divides by t, so loops that are empty or have no extent are passed on unsnapped. For
  // a 3 by 4 box the diagonal is 5 and t is 5e-6.
  std::vector<Loop2> snapped = (!std::isfinite(input_box.min.x) || !(t > 0))
                                   ? std::vector<Loop2>(loops.begin(), loops.end())
                                   : snap_loops(loops, t);
  const std::vector<Loop2> split = split_pinches(snapped);
  const std::vector<PolygonPath> paths = build_polygon_paths(split);
  const std::vector<NestedPath> groups = nest_polygon_paths(paths);
  const auto fall_back = [&] { return reconstruct_via_arrangement(snapped, paths, groups, depth); };

  const Box box = box_of(snapped);
  const double diagonal = std::isfinite(box.min.x) ? std::hypot(box.max.x - box.min.x, box.max.y - box.min.y) : 0;
  double perimeter = 0;
  for (const Loop2& loop : snapped) {
    for (std::size_t k = 0; k < loop.size(); ++k) {
      const Point2 d = loop[(k + 1) % loop.size()] - loop[k];
      perimeter += std::hypot(d.x, d.y);
    }
  }

  std::vector<RegionTriangle> result;
  double kept_area = 0, outline_area = 0;
  for (const NestedPath& group : groups) {
    const std::vector<Point2>& outer = paths[group.outer].points;
    if (outer.size() < 3) continue;
    std::vector<std::vector<Point2>> holes;
    for (const std::uint64_t hole : group.holes) {
      if (paths[hole].points.size() > 2) holes.push_back(paths[hole].points);
    }
    const std::optional<std::vector<Point2>> outline = merge_holes_into_outline(outer, holes);
    if (!outline) return fall_back();
    const std::size_t m = outline->size();
    if (m < 3) continue;
    std::vector<RegionTriangle> triangles;
    const double a = polygon_area_2d(*outline);
    if (m == 3) {
      triangles.push_back({(*outline)[0], (*outline)[1], (*outline)[2]});
    } else {
      const std::optional<std::vector<std::uint64_t>> indices = triangulatePolygon(*outline, false);
      if (!indices) return fall_back();
      const double q = 0.001 * std::fabs(a);
      double sum = 0;
      for (std::size_t k = 0; k + 2 < indices->size(); k += 3) {
        const RegionTriangle tri{(*outline)[(*indices)[k]], (*outline)[(*indices)[k + 1]],
                                 (*outline)[(*indices)[k + 2]]};
        const double c2 = signed_area(tri);
        // Slivers turned against the outline are tolerated up to 0.1% of its area: with an area of
        // 2, a flipped triangle of 0.001 passes and one of 0.003 forces the cut.
        if (a * c2 < 0 && std::fabs(c2) / 2 > q) return fall_back();
        sum += c2 / 2;
        triangles.push_back(tri);
      }
      // Signed areas that do not add up to the outline's reveal gaps or overlaps; the negated
      // comparison also catches NaN.
      if (!(std::fabs(sum - a) <= q)) return fall_back();
    }
    double group_kept = 0;
    bool any = false;
    for (const RegionTriangle& tri : triangles) {
      const Point2 c{(tri[0].x + tri[1].x + tri[2].x) / 3, (tri[0].y + tri[1].y + tri[2].y) / 3};
      if (!inside_even_odd(snapped, c)) continue;
      any = true;
      group_kept += std::fabs(signed_area(tri)) / 2;
      result.push_back(tri);
    }
    // A group with no kept triangle is left out of both sums, so an outline lying wholly outside
    // the region does not force a cut, whereas a partly kept one shows up as a difference.
    if (any) {
      kept_area += group_kept;
      outline_area += std::fabs(a);
    }
  }
  // The allowance is a strip along the boundary about four snapping distances wide. A unit square
  // has diagonal 1.414 and perimeter 4, which allows about 2.3e-5.
  if (std::fabs(kept_area - outline_area) > 1e-6 * diagonal * 4 * perimeter) return fall_back();
  return result;
}

}  // namespace tessel
