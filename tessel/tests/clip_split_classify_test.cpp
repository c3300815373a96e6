// Fragment splitting and the keep test against a unit cube and a few single
// triangles of another operand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "boolean_fixtures.h"
#include "clip/split_classify.h"

namespace tessel {
namespace {

Fragment polygon(std::initializer_list<Point3> points, std::uint8_t kept = 0) {
  Fragment f;
  for (Point3 p : points) f.corners.push_back(Corner{CornerAttributes{}, p});
  f.coplanar_kept = kept;
  return f;
}

double area(const std::vector<Fragment>& fragments) {
  double sum = 0;
  for (const Fragment& f : fragments) {
    EXPECT_EQ(f.corners.size(), 3u);
    sum += length(cross(f.corners[1].position - f.corners[0].position, f.corners[2].position - f.corners[0].position)) / 2;
  }
  return sum;
}

struct Splitter {
  explicit Splitter(Mesh m) : mesh(std::move(m)), cache(build_operand_cache(mesh, 0)) {}

  std::vector<Fragment> run(const Fragment& f, std::uint8_t keep_inside, const FragmentSource& source = {},
                            const TriangleSet* skip = nullptr) {
    std::vector<Fragment> out;
    split_and_classify_fragments(cache, f, keep_inside, source, skip, scratch, out);
    return out;
  }

  Mesh mesh;
  OperandCache cache;
  SplitScratch scratch{{99, 98}, {}, {}, {}, {}, {}, {}, {}, {}};  // leftovers of an earlier call
};

// A square in the plane z = 0.5 reaching from x = -1 to x = 1 through the cube's face x = 0.
const Fragment kCrossingSquare = polygon({{-1, 0.25, 0.5}, {1, 0.25, 0.5}, {1, 0.75, 0.5}, {-1, 0.75, 0.5}});

TEST(ClipSplitClassifyTest, CrossingFragmentIsCutAtTheFaceAndKeptBySide) {
  Splitter cube(testing::unit_cube_at({0, 0, 0}));
  const std::vector<Fragment> outside = cube.run(kCrossingSquare, 0);
  const std::vector<Fragment> inside = cube.run(kCrossingSquare, 1);
  EXPECT_NEAR(area(outside), 0.5, 1e-12);
  EXPECT_NEAR(area(inside), 0.5, 1e-12);
  for (const Fragment& f : outside) {
    for (const Corner& c : f.corners) EXPECT_LE(c.position.x, 0);
  }
  for (const Fragment& f : inside) {
    for (const Corner& c : f.corners) EXPECT_GE(c.position.x, 0);
  }
}

TEST(ClipSplitClassifyTest, WithoutTrianglesTheFragmentIsTestedOnceAndFanned) {
  Splitter empty{Mesh{}};
  const std::vector<Fragment> out = empty.run(kCrossingSquare, 0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].corners[1].position, kCrossingSquare.corners[1].position);
  EXPECT_EQ(out[1].corners[2].position, kCrossingSquare.corners[3].position);
  EXPECT_TRUE(empty.run(kCrossingSquare, 1).empty());
}

TEST(ClipSplitClassifyTest, DegenerateOrShortFragmentsAppendNothing) {
  Splitter cube(testing::unit_cube_at({0, 0, 0}));
  EXPECT_TRUE(cube.run(polygon({{0.2, 0.2, 0.2}, {0.4, 0.4, 0.4}}), 1).empty());
  EXPECT_TRUE(cube.run(polygon({{0.2, 0.2, 0.2}, {0.3, 0.3, 0.3}, {0.4, 0.4, 0.4}}, 1), 1).empty());
}

TEST(ClipSplitClassifyTest, CandidatesInTheSkipSetAreIgnored) {
  Splitter cube(testing::unit_cube_at({0, 0, 0}));
  TriangleSet all;
  for (std::uint32_t t = 0; t < 12; ++t) all.insert(t);
  // Nothing cuts: the whole rectangle is classified by its centre, inside
  // (not on the face x = 0, where the answer depends on the order of the
  // rays).
  const Fragment rectangle = polygon({{-0.8, 0.25, 0.5}, {1, 0.25, 0.5}, {1, 0.75, 0.5}, {-0.8, 0.75, 0.5}});
  EXPECT_NEAR(area(cube.run(rectangle, 1, {}, &all)), 0.9, 1e-12);
  EXPECT_TRUE(cube.run(rectangle, 0, {}, &all).empty());
}

TEST(ClipSplitClassifyTest, MarkedPiecesSkipTheInsideTestInBothModes) {
  Splitter empty{Mesh{}};
  const Fragment marked = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1);
  for (std::uint8_t keep_inside : {0, 1}) {
    const std::vector<Fragment> out = empty.run(marked, keep_inside);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].coplanar_kept, 1);
  }
}

TEST(ClipSplitClassifyTest, TouchingCandidateWithoutPlaneIsIgnored) {
  Mesh sliver;
  sliver.positions = {{-1, 0.5, 0}, {1, 0.5, 0}, {2, 0.5, 0}};  // crosses the fragment, no plane
  sliver.triangles = {{0, 1, 2}};
  Splitter other(sliver);
  const Fragment f = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const std::vector<Fragment> out = other.run(f, 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].corners, f.corners);
}

TEST(ClipSplitClassifyTest, TouchingCandidateCutsAlongItsWholePlane) {
  // A triangle in the plane y = 0.5 that only touches the fragment's edge x = 0.
  Mesh wall;
  wall.positions = {{0, 0.5, -1}, {0, 0.5, 1}, {-1, 0.5, 0}};
  wall.triangles = {{0, 1, 2}};
  Splitter other(wall);
  const std::vector<Fragment> out = other.run(polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 0);
  EXPECT_EQ(out.size(), 3u);  // a quadrilateral below y = 0.5 and a triangle above
  EXPECT_NEAR(area(out), 0.5, 1e-15);
}

TEST(ClipSplitClassifyTest, PlaneLeavingThePieceWholeChangesNothing) {
  // A triangle in the plane x = 0 standing on the fragment's edge x = 0.
  Mesh wall;
  wall.positions = {{0, -1, -1}, {0, 2, -1}, {0, 0.5, 1}};
  wall.triangles = {{0, 1, 2}};
  Splitter other(wall);
  const Fragment f = polygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const std::vector<Fragment> out = other.run(f, 0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].corners, f.corners);
}

TEST(ClipSplitClassifyTest, CoplanarContactGoesToTheCoplanarSplit) {
  // The other operand: one triangle in the fragment's plane facing the same way.
  Mesh floor;
  floor.positions = {{0.25, 0.25, 0}, {0.75, 0.25, 0}, {0.25, 0.75, 0}};
  floor.triangles = {{0, 1, 2}};
  Splitter other(floor);
  const Fragment f = polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  const FragmentSource keep_same{std::nullopt, 0, 1, 0};
  const std::vector<Fragment> kept = other.run(f, 0, keep_same);
  double marked = 0;
  for (const Fragment& piece : kept) {
    if (piece.coplanar_kept) marked += area({piece});
  }
  EXPECT_NEAR(marked, 0.125, 1e-15);
  EXPECT_NEAR(area(kept), 1.0, 1e-12);  // the rest is outside the open "solid"
  const FragmentSource drop_same{std::nullopt, 1, 1, 0};
  EXPECT_NEAR(area(other.run(f, 0, drop_same)), 0.875, 1e-12);
}

TEST(ClipSplitClassifyTest, CutsCrossingOffTheOtherSurfaceLeaveNoCorner) {
  // An 81-sided cone's apex pokes 2e-3 through a square: its face planes,
  // cut in scattered order, cross all over the square, and such crossings
  // just outside the small 81-gon of the cut lay within a weld tolerance of
  // its corners. The kept pieces have no corner but the square's, its
  // edges' cuts and the 81-gon's.
  Splitter cone(testing::cone_mesh(1, -1, 1, 81));
  const double r = 1e-3;  // the 81-gon's circumradius at z = 0.998
  const Fragment f = polygon({{-1, -1, 0.998}, {1, -1, 0.998}, {1, 1, 0.998}, {-1, 1, 0.998}});
  const std::vector<Fragment> outside = cone.run(f, 0);
  const double gon = 81 * r * r * std::sin(2 * std::numbers::pi / 81) / 2;
  EXPECT_NEAR(area(outside), 4 - gon, 1e-12);
  EXPECT_NEAR(area(cone.run(f, 1)), gon, 1e-12);
  std::size_t off = 0;
  for (const Fragment& piece : outside) {
    for (const Corner& c : piece.corners) {
      const Point3 p = c.position;
      const bool on_square = std::fabs(p.x) == 1 || std::fabs(p.y) == 1;
      off += !on_square && std::hypot(p.x, p.y) > r * (1 + 1e-9) ? 1 : 0;
    }
  }
  EXPECT_EQ(off, 0u);
}

TEST(ClipSplitClassifyTest, PiecesOfTheFirstSplitComeFirst) {
  Splitter cube(testing::unit_cube_at({0, 0, 0}));
  // Reaches out of the cube through x = 0 and x = 1: three pieces, the two
  // outside ones kept; the piece on the plane's positive side comes first.
  const Fragment f = polygon({{-1, 0.25, 0.5}, {2, 0.25, 0.5}, {2, 0.75, 0.5}, {-1, 0.75, 0.5}});
  const std::vector<Fragment> out = cube.run(f, 0);
  ASSERT_FALSE(out.empty());
  const double first_x = out.front().corners[0].position.x;
  const double last_x = out.back().corners[0].position.x;
  EXPECT_NE(first_x < 0.5, last_x < 0.5);
  EXPECT_NEAR(area(out), 1.0, 1e-12);
}

}  // namespace
}  // namespace tessel
