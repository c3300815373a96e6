// Path nesting: containment between paths, the levels of outer paths with
// their holes, and the hole iteration.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "polygon_path/path_nesting.h"
#include "polygon_path/polygon_path.h"

namespace tessel {
namespace {

using Loop = std::vector<Point2>;

// Checks how closed paths nest, using axis-aligned squares whose containment can be worked out by
// hand. Loops become PolygonPath values in input order, so the indices in the expected groups are
// positions in the case's loop list. The tests cover the grouping into outer paths with holes, the
// pairwise containment test, and the cursor that walks over a group's holes.
Loop square(double x0, double y0, double size) {
  return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

std::vector<PolygonPath> paths_of(const std::vector<Loop>& loops) {
  std::vector<PolygonPath> paths;
  for (const Loop& loop : loops) paths.push_back(build_polygon_path(loop));
  return paths;
}

// The defaulted equality compares holes element by element, so their order within a group matters
// as well as their membership.
struct Group {
  std::uint64_t outer;
  std::vector<std::uint64_t> holes;
  bool operator==(const Group&) const = default;
};

std::vector<Group> groups_of(const std::vector<NestedPath>& nested) {
  std::vector<Group> groups;
  for (const NestedPath& n : nested) groups.push_back({n.outer, n.holes});
  return groups;
}

TEST(PolygonPathNesting, Levels) {
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    std::vector<Group> groups;
  };
  // The results fit a count of containers: an even count makes an outer path, an odd one a hole.
  // In the outline, hole, island row the counts are 0, 1, 2, giving {0, {1}} and {2, {}}. The
  // reversed row lists path 2 first, so groups follow the nesting level and not the index. The
  // square in the common part of two outlines has count 2 and is an outer path.
  const std::vector<Case> cases = {
      {"no paths", {}, {}},
      {"one path", {square(0, 0, 1)}, {{0, {}}}},
      {"two disjoint squares", {square(0, 0, 1), square(3, 0, 1)}, {{0, {}}, {1, {}}}},
      {"outline, hole, island", {square(0, 0, 10), square(2, 2, 6), square(4, 4, 2)}, {{0, {1}}, {2, {}}}},
      {"island, hole, outline", {square(4, 4, 2), square(2, 2, 6), square(0, 0, 10)}, {{2, {1}}, {0, {}}}},
      {"two holes in one outline", {square(0, 0, 10), square(6, 6, 2), square(1, 1, 2)}, {{0, {1, 2}}}},
      {"overlapping outlines with a square in their common part",
       {square(0, 0, 4), square(2, 2, 4), square(2.5, 2.5, 1)}, {{0, {}}, {1, {}}, {2, {}}}},
      {"two identical paths", {square(0, 0, 2), square(0, 0, 2)}, {{0, {}}, {1, {}}}},
      {"hole touching its container along an edge",
       {square(0, 0, 4), {{0, 1}, {2, 1}, {2, 3}, {0, 3}}}, {{0, {1}}}},
  };
  for (const Case& c : cases) {
    const std::vector<PolygonPath> paths = paths_of(c.loops);
    EXPECT_EQ(groups_of(nest_polygon_paths(paths)), c.groups) << c.name;
  }
}

TEST(PolygonPathNesting, Containment) {
  const PolygonPath outer = build_polygon_path(square(0, 0, 4));
  struct Case {
    const char* name;
    Loop inner;
    bool contained;
  };
  // In the midpoint row the edge midpoints are (2, 0), (4, 2), (2, 4), (0, 3) and (0, 1), all on
  // the outline, so nothing shows the path to be inside. The shared-edge row has only (0, 2) on
  // the outline and is contained.
  const std::vector<Case> cases = {
      {"strictly inside", square(1, 1, 1), true},
      {"sharing part of an edge", {{0, 1}, {2, 1}, {2, 3}, {0, 3}}, true},
      {"every midpoint on the boundary", {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 2}}, false},
      {"partly outside", square(3, 3, 2), false},
      {"disjoint", square(6, 6, 1), false},
      {"one point inside", {{2, 2}}, true},
      {"no points", {}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_contains(outer, build_polygon_path(c.inner)), c.contained) << c.name;
  }
  // Identical paths do not contain each other.
  EXPECT_FALSE(path_contains(outer, build_polygon_path(square(0, 0, 4))));
}

TEST(PolygonPathNesting, NextLoopPointsPassesOverShortHoles) {
  const std::vector<PolygonPath> paths =
      paths_of({{{0, 0}, {1, 0}, {2, 1}, {1, 2}, {0, 1}}, {{0, 0}, {1, 0}}, square(0, 0, 1)});
  const std::vector<std::uint64_t> holes = {0, 1, 2};
  // The cursor carries the position between calls. Hole 1 has two points, too few for a loop, so
  // the second call goes straight on to path 2.
  HoleLoopCursor cursor{holes, paths};
  EXPECT_EQ(next_loop_points(cursor), paths[0].points);
  EXPECT_EQ(next_loop_points(cursor), paths[2].points);
  EXPECT_EQ(next_loop_points(cursor), std::nullopt);
  // Asking again after the end must give nothing again and not restart the walk.
  EXPECT_EQ(next_loop_points(cursor), std::nullopt);
}

}  // namespace
}  // namespace tessel
