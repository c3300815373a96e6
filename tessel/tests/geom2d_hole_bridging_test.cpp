// Hole bridging: the worked outlines, degenerate holes and the failures.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "geom2d/hole_bridging.h"
#include "geom2d/planar_measures.h"

namespace tessel {
namespace {

using Loop = std::vector<Point2>;

// The expected loop is compared whole, so its starting point and direction count as well as its
// points. std::nullopt stands for a failed merge and differs from an empty Loop, which is what an
// empty outer without holes gives.
struct BridgeCase {
  const char* name;
  Loop outer;
  std::vector<Loop> holes;
  std::optional<Loop> expected;
};

TEST(Geom2dHoleBridging, WorkedOutlines) {
  // Both loops run counter-clockwise. Once bridged, inner appears in reverse, and each hole adds
  // its own points plus two for the repeated bridge ends: 4 + 4 + 2 = 10 points in the "one hole"
  // row.
  const Loop square4 = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const Loop inner = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  const std::vector<BridgeCase> cases = {
      {"no holes", square4, {}, square4},
      {"no holes, clockwise outer is reversed", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {},
       Loop{{4, 0}, {4, 4}, {0, 4}, {0, 0}}},
      {"no holes, two points stay", {{0, 0}, {1, 0}}, {}, Loop{{0, 0}, {1, 0}}},
      {"no holes, empty outer", {}, {}, Loop{}},
      {"one hole", square4, {inner},
       Loop{{0, 0}, {1, 3}, {3, 3}, {3, 1}, {1, 1}, {1, 3}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"clockwise outer: the first candidate passes through a hole point", {{0, 0}, {0, 4}, {4, 4}, {4, 0}},
       {inner}, Loop{{4, 0}, {3, 3}, {3, 1}, {1, 1}, {1, 3}, {3, 3}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}},
      {"one-point hole", square4, {{{2, 2}}},
       Loop{{0, 0}, {2, 2}, {2, 2}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"hole point on an outline point: zero-length bridge", square4, {{{0, 0}, {1, 2}, {2, 1}}},
       Loop{{0, 0}, {0, 0}, {1, 2}, {2, 1}, {0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 4}}},
      {"hole without points", square4, {inner, {}}, std::nullopt},
      {"empty outer with a hole", {}, {inner}, std::nullopt},
  };
  for (const BridgeCase& c : cases) EXPECT_EQ(merge_holes_into_outline(c.outer, c.holes), c.expected) << c.name;
}

TEST(Geom2dHoleBridging, SecondBridgeAvoidsTheCopiesOfTheFirst) {
  const Loop outer = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<Loop> holes = {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{5, 5}, {7, 5}, {7, 7}, {5, 7}}};
  const std::optional<Loop> merged = merge_holes_into_outline(outer, holes);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->size(), 16u);
  // Each bridge is walked once in either direction, so its two passes cancel in the signed area
  // and leave 100 - 4 - 4.
  EXPECT_EQ(polygon_area_2d(*merged), 92.0);
  // The second bridge runs from (3, 3) to (5, 7).
  const Loop expected = {{0, 0}, {1, 3}, {3, 3}, {5, 7}, {7, 7}, {7, 5}, {5, 5}, {5, 7}, {3, 3},
                         {3, 1}, {1, 1}, {1, 3}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(*merged, expected);
  // Listing the holes the other way round bridges them differently.
  const std::vector<Loop> swapped = {holes[1], holes[0]};
  const std::optional<Loop> other = merge_holes_into_outline(outer, swapped);
  ASSERT_TRUE(other);
  EXPECT_NE(*other, *merged);
  EXPECT_EQ(polygon_area_2d(*other), 92.0);
}

TEST(Geom2dHoleBridging, HoleReachableOnlyAcrossAnotherIsBridgedAfterIt) {
  // The inner hole sits inside a ring-shaped notch of the outer hole's
  // outline: a U whose opening faces away from the outline's corner.
  const Loop outer = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  // The notch spans x from 2 to 10 and y from 4 to 10, so cup covers 100 - 48 = 52. The merged
  // area below is therefore 400 - 52 - 4 = 344.
  const Loop cup = {{2, 2}, {12, 2}, {12, 12}, {2, 12}, {2, 10}, {10, 10}, {10, 4}, {2, 4}};
  const Loop enclosed = {{5, 5}, {7, 5}, {7, 7}, {5, 7}};
  const std::optional<Loop> merged = merge_holes_into_outline(outer, std::vector<Loop>{enclosed, cup});
  ASSERT_TRUE(merged);
  // The outer points, then cup's 8 and enclosed's 4, each with two more for its bridge.
  EXPECT_EQ(merged->size(), 4u + 10u + 6u);
  EXPECT_EQ(polygon_area_2d(*merged), 400.0 - polygon_area_2d(cup) - 4.0);
}

}  // namespace
}  // namespace tessel
