// Splitting a coplanar fragment by one triangle: the edge cuts, the facing
// rule with the two drop flags, and the pass-through of degenerate input.
#include <gtest/gtest.h>

#include "clip/coplanar_split.h"

namespace tessel {
namespace {

Fragment polygon(std::initializer_list<Point3> points, std::uint8_t kept = 0) {
  Fragment f;
  for (Point3 p : points) f.corners.push_back(Corner{CornerAttributes{}, p});
  f.coplanar_kept = kept;
  return f;
}

FragmentSource flags(std::uint8_t same, std::uint8_t opposite) { return FragmentSource{std::nullopt, same, opposite, 0}; }

// Counter-clockwise seen from +z.
const Triangle kTriangle{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};

std::vector<Fragment> split(const Fragment& f, const FragmentSource& source, const Triangle& t = kTriangle) {
  std::vector<Fragment> out;
  split_coplanar_fragment(t, f, source, out);
  return out;
}

// A fragment lying wholly on the triangle, with the flags it is split by and
// whether it comes out (marked and uncut) or is dropped.
struct FacingCase {
  const char* name;
  const Fragment& fragment;
  FragmentSource source;
  bool kept;
};

void expect_facing_cases(std::initializer_list<FacingCase> cases) {
  for (const FacingCase& c : cases) {
    const std::vector<Fragment> out = split(c.fragment, c.source);
    ASSERT_EQ(out.size(), c.kept ? 1u : 0u) << c.name;
    if (c.kept) {
      EXPECT_EQ(out[0].coplanar_kept, 1) << c.name;
      EXPECT_EQ(out[0].corners, c.fragment.corners) << c.name;  // not cut
    }
  }
}

TEST(ClipCoplanarSplitTest, FragmentOnTheTriangleIsKeptMarkedOrDroppedByFacing) {
  const Fragment up = polygon({{1, 1, 0}, {2, 1, 0}, {1, 2, 0}});
  const Fragment down = polygon({{1, 1, 0}, {1, 2, 0}, {2, 1, 0}});
  expect_facing_cases({
      {"same way, opposite dropped", up, flags(0, 1), true},
      {"opposite way, opposite dropped", down, flags(0, 1), false},
      {"same way, both dropped", up, flags(1, 1), false},
      {"opposite way, same dropped", down, flags(1, 0), true},
  });
}

TEST(ClipCoplanarSplitTest, CoveringFragmentGivesThePiecesBesideFirstAndThePieceOnTheTriangleLast) {
  const Fragment big = polygon({{-2, -2, 0}, {8, -2, 0}, {-2, 8, 0}});
  const std::vector<Fragment> out = split(big, flags(0, 1));
  ASSERT_GE(out.size(), 2u);
  ASSERT_LE(out.size(), 7u);
  for (std::size_t i = 0; i + 1 < out.size(); ++i) EXPECT_EQ(out[i].coplanar_kept, 0) << i;
  EXPECT_EQ(out.back().coplanar_kept, 1);
  double area = 0;
  for (const Fragment& f : out) {
    for (std::size_t j = 1; j + 1 < f.corners.size(); ++j) {
      area += length(cross(f.corners[j].position - f.corners[0].position,
                           f.corners[j + 1].position - f.corners[0].position)) / 2;
    }
  }
  EXPECT_NEAR(area, 50, 1e-9);
  // Dropped, the overlap leaves only the pieces beside the triangle.
  const std::vector<Fragment> dropped = split(big, flags(1, 1));
  EXPECT_EQ(dropped.size(), out.size() - 1);
}

// The facing is the whole polygon's: its first three corners may lie on one
// line (a corner inside an outline's edge) or turn against it (a concave
// outline). Taken from them alone, such an overlap was kept marked whatever
// the flags, or dropped by the wrong one, and a union kept both operands'
// faces on the same place.
TEST(ClipCoplanarSplitTest, TheWholePolygonGivesTheFacing) {
  const Fragment in_line = polygon({{1, 1, 0}, {1.5, 1, 0}, {2, 1, 0}, {1, 2, 0}});
  const Fragment in_line_down = polygon({{1, 2, 0}, {2, 1, 0}, {1.5, 1, 0}, {1, 1, 0}});
  // Counter-clockwise, with a notch at c1: c0, c1, c2 turn clockwise.
  const Fragment notched = polygon({{1, 1, 0}, {1.4, 1.2, 0}, {1.8, 1, 0}, {1.8, 2, 0}, {1, 2, 0}});
  expect_facing_cases({
      {"in line, same dropped", in_line, flags(1, 0), false},
      {"in line, opposite dropped", in_line, flags(0, 1), true},
      {"in line facing down, same dropped", in_line_down, flags(1, 0), true},
      {"in line facing down, opposite dropped", in_line_down, flags(0, 1), false},
      {"notched, same dropped", notched, flags(1, 0), false},
      {"notched, opposite dropped", notched, flags(0, 1), true},
  });
}

TEST(ClipCoplanarSplitTest, DegenerateInputPassesThroughUnchanged) {
  const Fragment f = polygon({{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, 1);
  const std::vector<Fragment> by_line = split(f, flags(1, 1), Triangle{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  ASSERT_EQ(by_line.size(), 1u);
  EXPECT_EQ(by_line[0].corners, f.corners);
  EXPECT_EQ(by_line[0].coplanar_kept, 1);
  const Fragment two = polygon({{1, 1, 0}, {2, 1, 0}});
  EXPECT_EQ(split(two, flags(1, 1)).size(), 1u);
}

TEST(ClipCoplanarSplitTest, MarkedFragmentGetsNoProtection) {
  const Fragment f = polygon({{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, 1);
  EXPECT_TRUE(split(f, flags(1, 1)).empty());
}

TEST(ClipCoplanarSplitTest, SliverPiecesAreDiscarded) {
  // A fragment whose corners are all in line has no test point anywhere.
  const Fragment sliver = polygon({{-1, 1, 0}, {1, 1, 0}, {6, 1, 0}});
  EXPECT_TRUE(split(sliver, flags(0, 0)).empty());
}

}  // namespace
}  // namespace tessel
