// Region re-triangulation: empty and degenerate regions, holes, pinched
// loops, snapping of near points and the area the triangles cover.
#include <gtest/gtest.h>

#include <cmath>

#include "coplanar_reconstruct/reconstruct_region.h"

namespace tessel {
namespace {

// Re-triangulates small loop sets and judges the result by its signed area, its triangle count and
// the winding of each triangle. The area sum lets clockwise triangles subtract, so the tiling test
// also requires every triangle to be counter-clockwise. Regions without area must still succeed,
// with an empty list.
double area(const std::vector<RegionTriangle>& triangles) {
  double sum = 0;
  for (const RegionTriangle& t : triangles) sum += cross(t[1] - t[0], t[2] - t[0]) / 2;
  return sum;
}

TEST(CoplanarReconstructTest, EmptyAndDegenerateRegions) {
  const std::optional<std::vector<RegionTriangle>> none = reconstruct_region({}, 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  const std::vector<Loop2> same{{{1, 1}, {1, 1}, {1, 1}}};
  const auto collapsed = reconstruct_region(same, 0);
  ASSERT_TRUE(collapsed);
  EXPECT_TRUE(collapsed->empty());
  // The third point repeats the first, which leaves two distinct points and nothing to fill.
  const std::vector<Loop2> two{{{0, 0}, {1, 0}, {0, 0}}};
  ASSERT_TRUE(reconstruct_region(two, 0));
  EXPECT_TRUE(reconstruct_region(two, 0)->empty());
}

TEST(CoplanarReconstructTest, TrianglesTileTheRegion) {
  const struct {
    const char* name;
    std::vector<Loop2> loops;
    double area;
    std::size_t count;  // 0: not checked
  } cases[] = {
      {"triangle", {{{0, 0}, {1, 0}, {0, 1}}}, 0.5, 1},
      {"clockwise square with its first point repeated", {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}}, 1, 2},
      {"square with a square hole",
       {{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {{-0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}, {0.5, -0.5}}},
       3,
       0},
      {"figure eight", {{{0, 0}, {1, 0}, {1, 1}, {0, 0}, {-1, 0}, {-1, -1}}}, 1, 2},
      {"near points snap", {{{0, 0}, {1, 0}, {1 + 1e-8, 1e-8}, {1, 1}, {0, 1}}}, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::vector<RegionTriangle>> t = reconstruct_region(c.loops, 0);
    ASSERT_TRUE(t);
    // The tolerance is tight enough to prove the snap: keeping the point at 1 + 1e-8 would add
    // about 5e-9 to the unit square.
    EXPECT_NEAR(area(*t), c.area, 1e-12);
    for (const RegionTriangle& tri : *t) EXPECT_GT(cross(tri[1] - tri[0], tri[2] - tri[0]), 0);
    if (c.count != 0) {
      EXPECT_EQ(t->size(), c.count);
    }
  }
}

}  // namespace
}  // namespace tessel
