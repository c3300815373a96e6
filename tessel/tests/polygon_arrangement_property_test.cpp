// Segment arrangement on random polygon pairs: the areas of union,
// intersection and difference agree with each other, and nothing depends on
// the seed of the call's hash maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "polygon_arrangement/polygon_arrangement.h"

namespace tessel {
namespace {

using Loop = std::vector<Point2>;

double signed_area(const Loop& loop) {
  double sum = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) sum += cross(loop[i], loop[(i + 1) % loop.size()]);
  return sum / 2;
}

double region_area(const std::vector<Loop>& loops) {
  double sum = 0;
  for (const Loop& loop : loops) sum += signed_area(loop);
  return sum;
}

// A polygon around `centre` that is star-shaped from it: n vertices, the i-th
// at an angle jittered within the first 0.4 of the i-th of n equal sectors (so
// no gap reaches half a turn) and at a radius in [r_min, r_max];
// counter-clockwise unless `clockwise`.
Loop random_star(std::mt19937_64& rng, Point2 centre, int n, double r_min, double r_max, bool clockwise) {
  std::uniform_real_distribution<double> jitter(0, 0.4);
  std::uniform_real_distribution<double> radius(r_min, r_max);
  Loop loop;
  for (int i = 0; i < n; ++i) {
    const double a = (i + jitter(rng)) * 2 * std::numbers::pi / n;
    const double r = radius(rng);
    loop.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  if (clockwise) std::reverse(loop.begin(), loop.end());
  return loop;
}

// The distance from `centre` to the nearest edge line of `loop`.
double clearance(const Loop& loop, Point2 centre) {
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < loop.size(); ++i) {
    const Point2 a = loop[i] - centre;
    const Point2 b = loop[(i + 1) % loop.size()] - centre;
    const Point2 d = b - a;
    nearest = std::min(nearest, std::fabs(cross(a, b)) / std::hypot(d.x, d.y));
  }
  return nearest;
}

// A polygon, sometimes with a hole, and its area.
struct RandomPolygon {
  ArrangementGroup loops;
  double area = 0;
};

RandomPolygon random_polygon(std::mt19937_64& rng, double scale) {
  std::uniform_real_distribution<double> offset(-0.6 * scale, 0.6 * scale);
  std::uniform_int_distribution<int> count(3, 24);
  const Point2 centre{offset(rng), offset(rng)};
  const bool clockwise = rng() % 2 == 0;
  RandomPolygon polygon;
  polygon.loops.push_back(random_star(rng, centre, count(rng), 0.5 * scale, 1.5 * scale, clockwise));
  polygon.area = std::fabs(signed_area(polygon.loops[0]));
  const double room = clearance(polygon.loops[0], centre);
  if (rng() % 3 == 0 && room > 0.2 * scale) {
    polygon.loops.push_back(random_star(rng, centre, count(rng), 0.1 * scale, 0.9 * room, !clockwise));
    polygon.area -= std::fabs(signed_area(polygon.loops[1]));
  }
  return polygon;
}

// Whether some vertex comes within `gap` of an edge of another loop or a
// non-adjacent edge of its own. The arrangement merges such features on
// purpose, which moves the region's outline by up to its tolerance.
bool has_near_features(const std::vector<Loop>& loops, double gap) {
  for (std::size_t li = 0; li < loops.size(); ++li) {
    for (std::size_t i = 0; i < loops[li].size(); ++i) {
      const Point2 p = loops[li][i];
      for (std::size_t lj = 0; lj < loops.size(); ++lj) {
        const std::size_t n = loops[lj].size();
        for (std::size_t j = 0; j < n; ++j) {
          if (li == lj && (j == i || (j + 1) % n == i)) continue;
          const Point2 q = loops[lj][j];
          const Point2 d = loops[lj][(j + 1) % n] - q;
          const double t = std::clamp(dot(p - q, d) / dot(d, d), 0.0, 1.0);
          const Point2 off = q + d * t - p;
          if (std::hypot(off.x, off.y) < gap) return true;
        }
      }
    }
  }
  return false;
}

double box_diagonal(const std::vector<Loop>& loops) {
  double min_x = std::numeric_limits<double>::infinity(), min_y = min_x, max_x = -min_x, max_y = -min_x;
  for (const Loop& loop : loops) {
    for (const Point2& p : loop) {
      min_x = std::min(min_x, p.x);
      min_y = std::min(min_y, p.y);
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
  }
  return std::hypot(max_x - min_x, max_y - min_y);
}

TEST(PolygonArrangementProperty, AreasOfUnionIntersectionAndDifferenceAgree) {
  std::mt19937_64 rng(20240517);
  const std::vector<std::uint8_t> ops = {0, 1, 2};
  for (int round = 0; round < 200; ++round) {
    const double scale = std::pow(10.0, static_cast<double>(round % 7) - 3);
    RandomPolygon a, b;
    std::vector<Loop> all;
    do {
      a = random_polygon(rng, scale);
      b = random_polygon(rng, scale);
      all = a.loops;
      all.insert(all.end(), b.loops.begin(), b.loops.end());
    } while (has_near_features(all, 10 * 1e-6 * box_diagonal(all)));
    const ArrangementOutput out = collect_arrangement_faces(a.loops, b.loops, ops, std::nullopt);
    ASSERT_TRUE(out) << "round " << round;
    const double area_union = region_area((*out)[0]);
    const double area_both = region_area((*out)[1]);
    const double area_rest = region_area((*out)[2]);
    EXPECT_NEAR(area_both + area_rest, a.area, 1e-9 * a.area) << "round " << round;
    EXPECT_NEAR(area_union, a.area + b.area - area_both, 1e-9 * (a.area + b.area)) << "round " << round;
    EXPECT_GE(area_both, -1e-12 * a.area) << "round " << round;

    const std::vector<ArrangementGroup> groups = {a.loops, b.loops};
    const std::vector<RegionPredicate> predicates = make_face_predicates(ops);
    for (const std::uint64_t seed : {1ULL, 0x9e3779b97f4a7c15ULL, 0xffffffffffffffffULL}) {
      EXPECT_EQ(build_polygon_arrangement_seeded(groups, predicates, std::nullopt, seed), out)
          << "round " << round << ", seed " << seed;
    }
  }
}

}  // namespace
}  // namespace tessel
