// Cutting a fragment by a plane: the pieces, their corner order, the
// interpolated attributes and the corner tolerance.
#include <gtest/gtest.h>

#include "clip/plane_split.h"

namespace tessel {
namespace {

// These tests cut small polygons with the plane x = 1, or with z = 0 for the tolerance, and
// compare the pieces corner by corner. The helpers build a fragment from bare points and strip a
// piece back to its positions, so most checks see only geometry and corner order. Both entry
// points are used: one returns an optional piece for each side, the other appends the existing
// pieces to a vector. Expected lists are compared in sequence, so a piece that starts at another
// corner fails even if its shape is right.
Corner at(Point3 p) { return Corner{CornerAttributes{}, p}; }

Fragment polygon(std::initializer_list<Point3> points, std::uint8_t kept = 0) {
  Fragment f;
  for (Point3 p : points) f.corners.push_back(at(p));
  f.coplanar_kept = kept;
  return f;
}

std::vector<Point3> positions(const Fragment& f) {
  std::vector<Point3> out;
  for (const Corner& c : f.corners) out.push_back(c.position);
  return out;
}

const Plane kXEqualsOne{{1, 0, 0}, -1};  // positive side x > 1

TEST(ClipPlaneSplitTest, CornerOnThePlaneGoesToBothPieces) {
  const PlaneSplit split = split_fragment_by_plane(kXEqualsOne, polygon({{1, 0, 0}, {2, 1, 0}, {0, 1, 0}}));
  ASSERT_TRUE(split.positive && split.negative);
  // The edge from (2, 1, 0) to (0, 1, 0) crosses at its midpoint (1, 1, 0), which joins the corner
  // already on the plane in both pieces.
  EXPECT_EQ(positions(*split.positive), (std::vector<Point3>{{1, 0, 0}, {2, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(positions(*split.negative), (std::vector<Point3>{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
}

TEST(ClipPlaneSplitTest, SquareCutThroughTwoEdgesGivesTwoQuadrilateralsPositiveFirst) {
  std::vector<Fragment> out;
  push_split_by_plane(kXEqualsOne, polygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, 1), out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(positions(out[0]), (std::vector<Point3>{{1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 2, 0}}));
  EXPECT_EQ(positions(out[1]), (std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {0, 2, 0}}));
  // Both halves must inherit the mark set on the uncut square.
  EXPECT_EQ(out[0].coplanar_kept, 1);
  EXPECT_EQ(out[1].coplanar_kept, 1);
}

TEST(ClipPlaneSplitTest, TouchingOrWithinToleranceReturnsTheFragmentWhole) {
  const struct {
    const char* name;
    Fragment fragment;
    bool positive;
  } cases[] = {
      {"touching in a corner", polygon({{1, 0, 0}, {0, 1, 0}, {0, -1, 0}}), false},
      {"touching along an edge", polygon({{1, 0, 0}, {1, 1, 0}, {0, 0, 0}}), false},
      {"lying in the plane", polygon({{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}), true},
      {"wholly positive", polygon({{3, 0, 0}, {4, 1, 0}, {3, 1, 0}}), true},
  };
  // Each fragment goes through both entry points, since the appended piece alone doesn't tell
  // which side it was assigned to. A fragment lying in the plane has no corner off it and still
  // counts as positive.
  for (const auto& c : cases) {
    std::vector<Fragment> out;
    push_split_by_plane(kXEqualsOne, c.fragment, out);
    ASSERT_EQ(out.size(), 1u) << c.name;
    EXPECT_EQ(positions(out[0]), positions(c.fragment)) << c.name;
    const PlaneSplit split = split_fragment_by_plane(kXEqualsOne, c.fragment);
    EXPECT_EQ(split.positive.has_value(), c.positive) << c.name;
    EXPECT_EQ(split.negative.has_value(), !c.positive) << c.name;
  }
}

TEST(ClipPlaneSplitTest, ToleranceScalesWithTheCorner) {
  const Plane plane{{0, 0, 1}, 0};
  // At (1000, 1000, 1000) the tolerance is 3e-10: 1e-10 counts as on the plane.
  const PlaneSplit far = split_fragment_by_plane(
      plane, polygon({{1000, 1000, 1e-10}, {1001, 1000, -1}, {1000, 1001, -1}}));
  // The first corner counts as on the plane and the other two are at z = -1, so nothing is left
  // for a positive piece.
  EXPECT_FALSE(far.positive);
  EXPECT_TRUE(far.negative);
  // Near the origin the floor of 1e-15 holds: 1e-14 is off the plane.
  const PlaneSplit near = split_fragment_by_plane(
      plane, polygon({{0, 0, 1e-14}, {0.001, 0, -0.001}, {0, 0.001, -0.001}}));
  EXPECT_TRUE(near.positive && near.negative);
}

TEST(ClipPlaneSplitTest, CrossingCornerInterpolatesFromTheEarlierCorner) {
  Fragment f = polygon({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}});
  f.corners[0].attributes = CornerAttributes{Point3{0, 0, 1}, Uv{0, 0}, 3};
  f.corners[1].attributes = CornerAttributes{Point3{1, 0, 0}, Uv{1, 0}, 8};
  const PlaneSplit split = split_fragment_by_plane(kXEqualsOne, f);
  ASSERT_TRUE(split.negative);
  // The negative piece starts with corner 0, so index 1 is the cut on the edge from x = 0 to x =
  // 2, halfway along.
  const Corner& crossing = split.negative->corners[1];
  EXPECT_EQ(crossing.position, (Point3{1, 0, 0}));
  EXPECT_EQ(crossing.attributes->material, 3u);
  EXPECT_EQ(*crossing.attributes->uv, (Uv{0.5f, 0}));
  // Halfway between the two normals lies (0.5, 0, 0.5), of length sqrt(0.5); the expected
  // components show that it is scaled back to unit length.
  EXPECT_NEAR(crossing.attributes->normal->x, std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(crossing.attributes->normal->z, std::sqrt(0.5), 1e-15);
}

TEST(ClipPlaneSplitTest, LargeFragmentIsCutByTheSameRules) {
  Fragment f;
  constexpr int kCorners = 60;
  for (int i = 0; i < kCorners; ++i) {
    const double a = 2 * 3.141592653589793 * i / kCorners;
    // The centre at 1.01 keeps corners off the plane. Centred on 1, corners 15 and 45 would fall
    // on it by rounding and the count below would be 62.
    f.corners.push_back(at({1.01 + 2 * std::cos(a), 2 * std::sin(a), 0}));
  }
  const PlaneSplit split = split_fragment_by_plane(kXEqualsOne, f);
  ASSERT_TRUE(split.positive && split.negative);
  // Two edges cross, and each crossing corner is in both pieces: 60 + 2 + 2 = 64.
  EXPECT_EQ(split.positive->corners.size() + split.negative->corners.size(), kCorners + 2u + 2u);
}

}  // namespace
}  // namespace tessel
