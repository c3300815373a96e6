// Loop clean-up and splitting at crossings.
#include "polygon_path/simple_paths.h"

#include <cmath>
#include <cstdint>

#include "geom2d/box2.h"

namespace tessel {
namespace {

double squared_distance(const Point2& a, const Point2& b) {
  const Point2 d = a - b;
  return dot(d, d);
}

struct PathCrossing {
  std::uint64_t i;  // the lower edge
  std::uint64_t j;  // the edge crossing it, j > i + 1
  double s;         // position along edge i
};

// Finds the lowest edge with an acceptable crossing, using the path's own grid. Since
// find_edge_crossing leaves out neighbours across the wrap as well, edges 0 and n - 1 are not
// reported as a pair.
std::optional<PathCrossing> first_crossing(const PolygonPath& path) {
  const std::uint64_t n = path.points.size();
  for (std::uint64_t i = 0; i < n; ++i) {
    const std::optional<EdgeCrossing> crossing =
        find_edge_crossing(path, path.points[i], path.points[(i + 1) % n], i);
    // The crossing test of i against j mirrors that of j against i exactly,
    // so a crossing edge always lies above i + 1; the check keeps the cut
    // well formed should rounding ever break that mirror.
    if (crossing && crossing->edge > i + 1) return PathCrossing{i, crossing->edge, crossing->s};
  }
  return std::nullopt;
}

// Cleaning can shorten a piece to fewer than 3 points, and the path is built even so. A piece that
// clean_loop declines is used as it is.
PolygonPath cleaned_path(const std::vector<Point2>& piece) {
  std::optional<std::vector<Point2>> cleaned = clean_loop(piece);
  return build_polygon_path(cleaned ? std::move(*cleaned) : piece);
}

// For the bow tie (0,0), (2,2), (2,0), (0,2), edge 0 meets edge 2 at s = 0.5. The pieces are
// points 1, 2 and X = (1,1), then point 0, X and point 3. X goes into both, so each closes at the
// crossing.
std::pair<PolygonPath, PolygonPath> split_at(const PolygonPath& path, const PathCrossing& crossing) {
  const std::vector<Point2>& points = path.points;
  const std::uint64_t n = points.size();
  const Point2 a = points[crossing.i];
  const Point2 x = a + (points[(crossing.i + 1) % n] - a) * crossing.s;

  // The end of an iterator range is exclusive, hence the + 1 that brings point j into the piece.
  std::vector<Point2> first(points.begin() + static_cast<std::ptrdiff_t>(crossing.i) + 1,
                            points.begin() + static_cast<std::ptrdiff_t>(crossing.j) + 1);
  first.push_back(x);
  std::vector<Point2> second(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(crossing.i) + 1);
  second.push_back(x);
  second.insert(second.end(), points.begin() + static_cast<std::ptrdiff_t>(crossing.j) + 1, points.end());
  PolygonPath piece1 = cleaned_path(first);
  PolygonPath piece2 = cleaned_path(second);
  return {std::move(piece1), std::move(piece2)};
}

}  // namespace

std::optional<std::vector<Point2>> clean_loop(std::span<const Point2> points) {
  const std::size_t n = points.size();
  if (n < 3) return std::nullopt;
  const double tol = scaled_tolerance(1e-6, bounding_box(points).diagonal(), 1e-9);
  const double tol2 = tol * tol;

  std::vector<Point2> out{points[0]};
  for (std::size_t i = 1; i + 1 < n; ++i) {
    // Comparing with the last kept point stops a chain of tiny steps from vanishing: with a
    // tolerance of 1, positions 0, 0.6 and 1.2 keep 0 and 1.2. The negated test keeps a point
    // whose distance is NaN.
    if (!(squared_distance(points[i], out.back()) <= tol2)) out.push_back(points[i]);
  }
  const Point2 last = points[n - 1];
  // The test against point 0 removes a repeated closing point. Here a NaN distance drops the
  // point, the reverse of the loop above.
  if (squared_distance(last, points[n - 2]) > tol2 && squared_distance(last, points[0]) > tol2) {
    out.push_back(last);
  }
  return out;
}

// Makes a single cut, so either piece may still cross itself; build_polygon_paths repeats the step
// until none does.
std::optional<std::pair<PolygonPath, PolygonPath>> split_at_first_crossing(PolygonPath path) {
  const std::optional<PathCrossing> crossing = first_crossing(path);
  if (!crossing) return std::nullopt;
  return split_at(path, *crossing);
}

std::vector<PolygonPath> build_polygon_paths(std::span<const std::vector<Point2>> loops) {
  std::vector<PolygonPath> paths;
  std::vector<PolygonPath> stack;
  for (const std::vector<Point2>& loop : loops) {
    std::optional<std::vector<Point2>> cleaned = clean_loop(loop);
    if (!cleaned) continue;
    stack.push_back(build_polygon_path(std::move(*cleaned)));
    // The stack empties before the next loop is read, so pieces of different loops never mix in
    // the output.
    while (!stack.empty()) {
      // The path is moved out before the pushes below, which may reallocate the stack and would
      // invalidate a reference into it.
      PolygonPath top = std::move(stack.back());
      stack.pop_back();
      const std::optional<PathCrossing> crossing = first_crossing(top);
      if (!crossing) {
        paths.push_back(std::move(top));
        continue;
      }
      auto [piece1, piece2] = split_at(top, *crossing);
      // The last piece pushed is handled first. Pushing piece2 second is what puts the piece with
      // the loop's first point ahead in the output.
      stack.push_back(std::move(piece1));
      stack.push_back(std::move(piece2));
    }
  }
  return paths;
}

}  // namespace tessel
