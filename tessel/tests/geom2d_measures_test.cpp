// Signed polygon area, triangle separation and triangle overlap area.
#include <gtest/gtest.h>

#include <vector>

#include "geom2d/planar_measures.h"

namespace tessel {
namespace {

TEST(Geom2dMeasures, SignedArea) {
  struct Case {
    const char* name;
    std::vector<Point2> outline;
    double area;
  };
  // The sign gives the direction, and fewer than three points give zero. Repeating the first point
  // only adds an edge of no length.
  const std::vector<Case> cases = {
      {"empty", {}, 0.0},
      {"one point", {{1, 1}}, 0.0},
      {"two points", {{1, 1}, {3, 2}}, 0.0},
      {"unit square counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0},
      {"unit square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, -1.0},
      {"first point repeated at the end", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, 1.0},
      {"collinear points", {{0, 0}, {1, 1}, {3, 3}}, 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(polygon_area_2d(c.outline), c.area) << c.name;
}

// Swapping the first and last corners reverses the direction but keeps the same triangle.
PlaneTriangle reversed(const PlaneTriangle& t) { return {t[2], t[1], t[0]}; }

TEST(Geom2dMeasures, OverlapAreaInEitherOrientationAndOrder) {
  struct Case {
    const char* name;
    PlaneTriangle a;
    PlaneTriangle b;
    double overlap;
  };
  const PlaneTriangle base{{{0, 0}, {2, 0}, {0, 2}}};
  // The inner triangle has legs of 0.75, hence 0.75 * 0.75 / 2 = 0.28125. The line x = 1 leaves
  // the corner (1, 0), (2, 0), (1, 1) of base, hence 0.5.
  const std::vector<Case> cases = {
      {"itself", base, base, 2.0},
      {"shared edge, opposite sides", base, {{{2, 0}, {0, 2}, {2, 2}}}, 0.0},
      {"touching at one corner", base, {{{2, 0}, {3, 0}, {3, 1}}}, 0.0},
      {"one inside the other", base, {{{0.25, 0.25}, {1, 0.25}, {0.25, 1}}}, 0.28125},
      {"cut by a line x = 1", base, {{{1, -1}, {1, 3}, {5, 0}}}, 0.5},
      {"far apart", base, {{{5, 5}, {6, 5}, {5, 6}}}, 0.0},
  };
  for (const Case& c : cases) {
    for (const PlaneTriangle& a : {c.a, reversed(c.a)}) {
      for (const PlaneTriangle& b : {c.b, reversed(c.b)}) {
        EXPECT_DOUBLE_EQ(triangle_overlap_area_2d(a, b), c.overlap) << c.name;
        EXPECT_DOUBLE_EQ(triangle_overlap_area_2d(b, a), c.overlap) << c.name << " (swapped)";
      }
    }
  }
}

// The first three pairs also appear in the overlap table: the two with zero overlap are separated,
// the one sharing 0.5 is not. The last pair lies apart yet gives false, so false alone does not
// prove an overlap.
TEST(Geom2dMeasures, SeparationCountsTouchingAsSeparated) {
  const PlaneTriangle base{{{0, 0}, {2, 0}, {0, 2}}};
  EXPECT_TRUE(triangles_separated_2d(base, {{{2, 0}, {0, 2}, {2, 2}}}));
  EXPECT_TRUE(triangles_separated_2d(base, {{{2, 0}, {3, 0}, {3, 1}}}));
  EXPECT_FALSE(triangles_separated_2d(base, {{{1, -1}, {1, 3}, {5, 0}}}));
  // A collinear first triangle has no edge to separate with.
  EXPECT_FALSE(triangles_separated_2d({{{0, 0}, {1, 1}, {2, 2}}}, {{{5, 0}, {6, 0}, {5, 1}}}));
}

TEST(Geom2dMeasures, CollinearSecondTriangleSharesNoArea) {
  const PlaneTriangle base{{{0, 0}, {2, 0}, {0, 2}}};
  // The flat triangle crosses base from (0, 1) to (1, 1), so the zero comes from its lack of area,
  // not from distance.
  EXPECT_EQ(triangle_overlap_area_2d(base, {{{0, 1}, {1, 1}, {2, 1}}}), 0.0);
}

}  // namespace
}  // namespace tessel
