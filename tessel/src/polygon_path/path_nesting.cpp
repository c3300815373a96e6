// Containment between paths and the level-by-level nesting.
#include "polygon_path/path_nesting.h"

#include <algorithm>
#include <cmath>

namespace tessel {
namespace {

// Measures from m to the nearest point of each edge, in squared lengths to avoid roots; tol2 must
// therefore be a squared tolerance.
bool on_boundary(const PolygonPath& a, const Point2& m, double tol2) {
  const std::size_t n = a.points.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Point2 start = a.points[k];
    const Point2 d = a.points[(k + 1) % n] - start;
    const double l2 = dot(d, d);
    // A zero-length edge would divide by zero below. Its point is also an end of a neighbouring
    // edge.
    if (l2 == 0.0) continue;
    // Clamping keeps the nearest point on the edge: for the edge (0,0) to (4,0) and m = (5,0), u
    // is 1.25, held at 1, and the gap is 1 long.
    const double u = std::clamp(dot(m - start, d) / l2, 0.0, 1.0);
    const Point2 gap = start + d * u - m;
    if (dot(gap, gap) <= tol2) return true;
  }
  return false;
}

// Even-odd count of a's edges crossed by the ray from m towards +x.
bool inside_even_odd(const PolygonPath& a, const Point2& m) {
  const std::size_t n = a.points.size();
  bool inside = false;
  for (std::size_t k = 0; k < n; ++k) {
    const Point2 s = a.points[k];
    const Point2 e = a.points[(k + 1) % n];
    // Each edge includes its lower end and excludes its upper one, so a ray through a vertex where
    // the path goes on upwards counts one crossing, not two. A horizontal edge matches neither
    // half, which keeps the division away from zero.
    if (((s.y <= m.y && m.y < e.y) || (e.y <= m.y && m.y < s.y)) &&
        m.x < (m.y - s.y) / (e.y - s.y) * (e.x - s.x) + s.x) {
      inside = !inside;
    }
  }
  return inside;
}

}  // namespace

bool path_contains(const PolygonPath& a, const PolygonPath& b) {
  // Boxes that do not overlap settle the question cheaply. The test is negated so that a NaN bound
  // also answers false.
  if (!(a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y)) return false;
  if (a.points.empty() || b.points.empty()) return false;
  const double tol = 1e-9 * std::hypot(a.max.x - a.min.x, a.max.y - a.min.y);
  const double tol2 = tol * tol;

  const std::size_t m = b.points.size();
  std::uint64_t inside = 0;
  for (std::size_t j = 0; j < m; ++j) {
    const Point2 mid = (b.points[j] + b.points[(j + 1) % m]) * 0.5;
    // A midpoint on a's boundary says nothing about inside or outside, so paths that share part of
    // a border can still be nested.
    if (on_boundary(a, mid, tol2)) continue;
    if (!(mid.x >= a.min.x && mid.y >= a.min.y && mid.x <= a.max.x && mid.y <= a.max.y)) return false;
    if (!inside_even_odd(a, mid)) return false;
    ++inside;
  }
  // When all midpoints lie on the boundary, as for two identical paths, neither path contains the
  // other.
  return inside > 0;
}

// With A around B around C, the first round makes A the outer path and B its hole. C also lies in
// B, so it waits and becomes the outer path of a group in the next round.
std::vector<NestedPath> nest_polygon_paths(std::span<const PolygonPath> paths) {
  std::vector<NestedPath> groups;
  std::vector<std::uint64_t> remaining(paths.size());
  for (std::uint64_t i = 0; i < remaining.size(); ++i) remaining[i] = i;

  while (!remaining.empty()) {
    const std::size_t m = remaining.size();
    // Rows and columns are places in remaining, not path numbers, so the matrix is built anew in
    // each round.
    std::vector<char> contains(m * m, 0);  // (a, b) at a * m + b
    for (std::size_t a = 0; a < m; ++a) {
      for (std::size_t b = 0; b < m; ++b) {
        if (a != b) contains[a * m + b] = path_contains(paths[remaining[a]], paths[remaining[b]]);
      }
    }
    // Leaving out except lets the hole test below ask whether g is the only container; passing g
    // twice asks whether there is a container at all.
    auto contained_by_other = [&](std::size_t place, std::size_t except) {
      for (std::size_t k = 0; k < m; ++k) {
        if (k != place && k != except && contains[k * m + place]) return true;
      }
      return false;
    };

    std::vector<char> used(m, 0);
    for (std::size_t g = 0; g < m; ++g) {
      if (contained_by_other(g, g)) continue;
      used[g] = 1;
      NestedPath group{{}, remaining[g]};
      for (std::size_t u = 0; u < m; ++u) {
        // A hole has g as its only remaining container, so it cannot join two groups of the same
        // round.
        if (u != g && contains[g * m + u] && !contained_by_other(u, g)) {
          group.holes.push_back(remaining[u]);
          used[u] = 1;
        }
      }
      groups.push_back(std::move(group));
    }

    std::vector<std::uint64_t> next;
    for (std::size_t place = 0; place < m; ++place) {
      if (!used[place]) next.push_back(remaining[place]);
    }
    // Only a cycle of containment places nothing; those paths are left out.
    if (next.size() == m) break;
    remaining = std::move(next);
  }
  return groups;
}

std::optional<std::vector<Point2>> next_loop_points(HoleLoopCursor& cursor) {
  while (cursor.position < cursor.holes.size()) {
    // The position advances before the checks, so a hole that is passed over is not looked at
    // again on the next call.
    const std::uint64_t number = cursor.holes[cursor.position++];
    if (number >= cursor.paths.size()) continue;
    const std::vector<Point2>& points = cursor.paths[number].points;
    if (points.size() >= 3) return points;
  }
  return std::nullopt;
}

}  // namespace tessel
