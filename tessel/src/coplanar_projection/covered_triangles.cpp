// Covered-triangle filtering. Every examined triangle is compared with each
// other live triangle whose closed box meets its own, in ascending index;
// a uniform grid over the boxes finds those triangles without comparing
// every pair, and gives exactly the lists a scan of all triangles would.
#include "coplanar_projection/covered_triangles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "geom2d/planar_measures.h"

namespace tessel {
namespace {

// Thins a list by removing triangles that lie under others of it. drop_covered_triangles derives
// an orientation, an area and a box for each triangle, then walks them from smallest to largest,
// asking BoxGrid for neighbours, adding up overlap areas and testing sample points with
// sample_in_cover. The dropped flags feed back into that walk: a triangle already dropped no
// longer counts as a cover, so the order of the walk decides the result. The scratch array seen is
// shared by the queries and must be all zero between them.
constexpr double kEdgeEpsilon = 1e-20;

struct CoverBox {
  Point2 min;
  Point2 max;
};

bool boxes_meet(const CoverBox& j, const CoverBox& d) {
  return j.max.x >= d.min.x && d.max.x >= j.min.x && j.max.y >= d.min.y && d.max.y >= j.min.y;
}

bool finite_box(const CoverBox& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y);
}

// Lists, per cell of a uniform grid, the records whose box touches the
// cell; records with a box that is not finite are listed apart and offered
// to every query.
class BoxGrid {
 public:
  // The side is the rounded-up square root of the count, so there are about as many cells as
  // boxes: 10 boxes give a 4 by 4 grid. Cells are square and sized by the longer extent; when the
  // extent is zero or not finite, the cell size falls back to 1 so that index_of never divides by
  // zero.
  explicit BoxGrid(const std::vector<CoverBox>& boxes) {
    const std::size_t n = boxes.size();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    CoverBox all{{kInf, kInf}, {-kInf, -kInf}};
    for (const CoverBox& b : boxes) {
      if (!finite_box(b)) continue;
      all.min = {std::min(all.min.x, b.min.x), std::min(all.min.y, b.min.y)};
      all.max = {std::max(all.max.x, b.max.x), std::max(all.max.y, b.max.y)};
    }
    side_ = std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n)))));
    origin_ = all.min;
    const double extent = std::max(all.max.x - all.min.x, all.max.y - all.min.y);
    cell_ = extent > 0 && std::isfinite(extent) ? extent / static_cast<double>(side_) : 1.0;
    cells_.resize(side_ * side_);
    for (std::size_t i = 0; i < n; ++i) {
      if (!finite_box(boxes[i])) {
        unplaced_.push_back(i);
        continue;
      }
      const auto [x0, y0, x1, y1] = range(boxes[i]);
      for (std::size_t x = x0; x <= x1; ++x) {
        for (std::size_t y = y0; y <= y1; ++y) cells_[x * side_ + y].push_back(i);
      }
    }
  }

  // Every record whose box may meet the query box, each once, ascending.
  void query(const CoverBox& box, std::vector<std::uint8_t>& seen, std::vector<std::size_t>& out) const {
    out.clear();
    if (finite_box(box)) {
      const auto [x0, y0, x1, y1] = range(box);
      for (std::size_t x = x0; x <= x1; ++x) {
        for (std::size_t y = y0; y <= y1; ++y) {
          for (const std::size_t i : cells_[x * side_ + y]) {
            if (!seen[i]) {
              seen[i] = 1;
              out.push_back(i);
            }
          }
        }
      }
    } else {
      for (const auto& cell : cells_) {
        for (const std::size_t i : cell) {
          if (!seen[i]) {
            seen[i] = 1;
            out.push_back(i);
          }
        }
      }
    }
    // A box with an infinite corner can still meet the query box, so these records are offered
    // here and left to boxes_meet to judge.
    for (const std::size_t i : unplaced_) {
      if (!seen[i]) {
        seen[i] = 1;
        out.push_back(i);
      }
    }
    // Clearing just the flags that were set restores the all-zero state the next query relies on,
    // without touching all n bytes.
    for (const std::size_t i : out) seen[i] = 0;
    // The ascending order fixes the order in which the caller adds overlap areas, so rounding does
    // not depend on the cell layout.
    std::sort(out.begin(), out.end());
  }

 private:
  // The index never decreases as v grows, so two boxes that meet get index ranges that overlap and
  // share a cell. The upper clamp is needed for the far border: with extent 10 and 4 cells of 2.5,
  // v at the maximum gives 4 and becomes 3. The negated test sends NaN to 0 as well.
  std::size_t index_of(double v, double origin) const {
    const double k = std::floor((v - origin) / cell_);
    if (!(k > 0)) return 0;
    return std::min(side_ - 1, static_cast<std::size_t>(k));
  }
  std::array<std::size_t, 4> range(const CoverBox& b) const {
    return {index_of(b.min.x, origin_.x), index_of(b.min.y, origin_.y), index_of(b.max.x, origin_.x),
            index_of(b.max.y, origin_.y)};
  }

  std::size_t side_ = 1;
  Point2 origin_{0, 0};
  double cell_ = 1.0;
  std::vector<std::vector<std::size_t>> cells_;
  std::vector<std::size_t> unplaced_;
};

// The point must give all three edge products the same answer to "greater than kEdgeEpsilon" as
// the cover's own orientation, so for a counterclockwise cover a point on the border is outside. A
// cover with almost no area goes on to the segment test.
bool sample_in_cover(Point2 s, const PlaneTriangle& cover) {
  const Point2 a = cover[0], b = cover[1], c = cover[2];
  const double o = cross(b - a, c - a);
  const double d0 = cross(b - a, s - a), d1 = cross(c - b, s - b), d2 = cross(a - c, s - c);
  const bool positive = o > kEdgeEpsilon;
  if ((d0 > kEdgeEpsilon) != positive || (d1 > kEdgeEpsilon) != positive || (d2 > kEdgeEpsilon) != positive) {
    return false;
  }
  if (std::fabs(o) >= kEdgeEpsilon) return true;
  const auto on_segment = [s](Point2 p, Point2 q) {
    const double l2 = dot(q - p, q - p);
    // Rejects a segment whose ends coincide, which would otherwise divide by zero below, and a NaN
    // length.
    if (!(l2 > kEdgeEpsilon)) return false;
    const double t = dot(s - p, q - p) / l2;
    return t >= 0 && t <= 1;
  };
  return on_segment(a, b) || on_segment(b, c);
}

}  // namespace

std::vector<Triangle2d> keep_uncovered_triangles(std::span<const Triangle2d> triangles,
                                                 std::span<const std::uint8_t> covered) {
  std::vector<Triangle2d> kept;
  kept.reserve(4);
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    if (covered[i] == 0) kept.push_back(triangles[i]);
  }
  return kept;
}

std::vector<Triangle2d> drop_covered_triangles(std::span<const Triangle2d> triangles) {
  const std::size_t n = triangles.size();
  if (n < 2) return {triangles.begin(), triangles.end()};
  std::vector<PlaneTriangle> oriented(n);
  std::vector<double> area(n);
  std::vector<CoverBox> boxes(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point2 p0 = triangles[i].corners[0].point, p1 = triangles[i].corners[1].point,
                 p2 = triangles[i].corners[2].point;
    const double c = cross(p1 - p0, p2 - p0);
    // Clockwise triangles have two corners swapped so that sample_in_cover sees positive products
    // inside. The swap stays in this working copy; the returned records keep their corner order.
    oriented[i] = c >= 0 ? PlaneTriangle{p0, p1, p2} : PlaneTriangle{p0, p2, p1};
    area[i] = std::fabs(c) * 0.5;
    boxes[i] = {{std::min({p0.x, p1.x, p2.x}), std::min({p0.y, p1.y, p2.y})},
                {std::max({p0.x, p1.x, p2.x}), std::max({p0.y, p1.y, p2.y})}};
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stability breaks ties by index: of two identical triangles the first is dropped under the
  // second, which then has no live cover left and stays.
  std::stable_sort(order.begin(), order.end(), [&area](std::size_t x, std::size_t y) { return area[x] < area[y]; });

  const BoxGrid grid(boxes);
  std::vector<std::uint8_t> dropped(n, 0), seen(n, 0);
  std::vector<std::size_t> nearby, covers;
  bool any = false;
  for (const std::size_t d : order) {
    if (dropped[d] || area[d] == 0) continue;
    grid.query(boxes[d], seen, nearby);
    covers.clear();
    double sum = 0;
    for (const std::size_t j : nearby) {
      if (j == d || dropped[j] || !boxes_meet(boxes[j], boxes[d])) continue;
      const double w = triangle_overlap_area_2d(oriented[d], oriented[j]);
      if (w > 0) {
        covers.push_back(j);
        sum += w;
      }
    }
    // The sum counts ground under two covers twice, so passing here is necessary but not enough.
    // For an area of 2, two covers over the same half add 1 + 1 and pass, and a corner sample in
    // the bare half then rejects the drop.
    if (0.999999 * area[d] > sum) continue;
    const PlaneTriangle& t = oriented[d];
    const Point2 g = (t[0] + t[1] + t[2]) * (1.0 / 3.0);
    std::array<Point2, 7> samples;
    samples[0] = g;
    for (std::size_t k = 0; k < 3; ++k) {
      // Midpoints and corners are pulled 0.1% towards the centroid because sample_in_cover treats
      // the border as outside. For corners (0,0), (3,0), (0,3) the first corner's sample is
      // (0.001, 0.001).
      samples[1 + 2 * k] = (t[k] + t[(k + 1) % 3]) * 0.5 * 0.999 + g * 0.001;
      samples[2 + 2 * k] = t[k] * 0.999 + g * 0.001;
    }
    const bool all_inside = std::all_of(samples.begin(), samples.end(), [&](Point2 s) {
      return std::any_of(covers.begin(), covers.end(), [&](std::size_t j) { return sample_in_cover(s, oriented[j]); });
    });
    if (all_inside) {
      dropped[d] = 1;
      any = true;
    }
  }
  if (!any) return {triangles.begin(), triangles.end()};
  return keep_uncovered_triangles(triangles, dropped);
}

}  // namespace tessel
