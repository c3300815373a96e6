// Loop tracing over a region's directed boundary edges.
#include "polygon_arrangement/region_loops.h"

#include <cmath>
#include <cstddef>
#include <optional>

namespace tessel {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

// Outgoing edges per point id as one flat table: the edges leaving point k are
// edge_ids[start[k] .. start[k + 1]), in ascending edge order. Only looked up
// by point id, so its layout never reaches a result.
struct OutgoingIndex {
  std::vector<std::uint64_t> start;
  std::vector<std::uint64_t> edge_ids;

  // Builds the table by counting. Three edges leaving points 0, 2 and 0, with 3 points, give the
  // counts {0, 2, 0, 1}, the running sums {0, 2, 2, 3} and the edge_ids {0, 2, 1}.
  OutgoingIndex(std::span<const DirectedEdge> edges, std::size_t point_count)
      : start(point_count + 1, 0), edge_ids(edges.size()) {
    for (const DirectedEdge& e : edges) ++start[e.from + 1];
    for (std::size_t k = 0; k < point_count; ++k) start[k + 1] += start[k];
    // A separate write position per point, so that start keeps the range beginnings. Filling in
    // edge order is what leaves each range ascending.
    std::vector<std::uint64_t> fill(start.begin(), start.end() - 1);
    for (std::uint64_t i = 0; i < edges.size(); ++i) edge_ids[fill[edges[i].from]++] = i;
  }

  std::span<const std::uint64_t> leaving(std::uint64_t point) const {
    return std::span<const std::uint64_t>(edge_ids).subspan(start[point], start[point + 1] - start[point]);
  }
};

// Turn from the back direction to the direction v -> w, normalised into (0, 2*pi].
double turn_angle(double back, const Point2& v, const Point2& w) {
  // For a walk arriving eastwards back is pi, so a left turn north gives pi/2, straight on gives
  // pi and a reversal gives 2*pi: the smallest value is the sharpest left turn. NaN passes both
  // loops unchanged, and callers test for it.
  double t = back - std::atan2(w.y - v.y, w.x - v.x);
  while (t <= 0) t += kTwoPi;
  while (t > kTwoPi) t -= kTwoPi;
  return t;
}

}  // namespace

std::vector<std::vector<Point2>> trace_region_loops(std::span<const DirectedEdge> edges,
                                                    std::span<const Point2> points) {
  std::vector<std::vector<Point2>> loops;
  const std::uint64_t edge_count = edges.size();
  if (edge_count == 0) return loops;

  const OutgoingIndex outgoing(edges, points.size());
  std::vector<bool> used(edge_count, false);
  std::vector<std::uint64_t> ids;

  // Each unused edge starts a walk that ends by returning to s, by running into a used edge or by
  // finding no way on. Only the first case can emit a loop; edges of the other walks stay used and
  // are not tried again.
  for (std::uint64_t s = 0; s < edge_count; ++s) {
    if (used[s]) continue;
    std::uint64_t cur = s;
    ids.clear();
    for (std::uint64_t step = 0; step <= edge_count; ++step) {
      if (used[cur]) break;
      used[cur] = true;
      ids.push_back(edges[cur].from);

      const Point2 u = points[edges[cur].from];
      const Point2 v = points[edges[cur].to];
      const double back = std::atan2(v.y - u.y, v.x - u.x) + kPi;
      const std::span<const std::uint64_t> leaving = outgoing.leaving(edges[cur].to);
      if (leaving.empty()) break;

      std::optional<std::uint64_t> next;
      if (leaving.size() == 1) {
        // A lone outgoing edge is followed even when it leads straight back, unlike in the branch
        // below. Only a NaN direction stops the walk here.
        if (std::isnan(turn_angle(back, v, points[edges[leaving[0]].to]))) break;
        next = leaving[0];
      } else {
        double best = 0;
        for (const std::uint64_t c : leaving) {
          if (edges[c].to == edges[cur].from) continue;
          const double turn = turn_angle(back, v, points[edges[c].to]);
          if (std::isnan(turn)) continue;
          // The strict comparison keeps the earlier candidate on equal turns, which is the lowest
          // edge number because leaving is ascending.
          if (!next || turn < best) {
            next = c;
            best = turn;
          }
        }
        if (!next) break;
      }

      if (*next == s) {
        // Two edges that run there and back close after two points and enclose nothing, so they
        // are consumed without output.
        if (ids.size() >= 3) {
          std::vector<Point2>& loop = loops.emplace_back();
          loop.reserve(ids.size());
          for (const std::uint64_t k : ids) loop.push_back(points[k]);
        }
        break;
      }
      cur = *next;
    }
  }
  return loops;
}

}  // namespace tessel
