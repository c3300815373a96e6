// Polygon paths: the edge grid, loop clean-up and splitting at crossings.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "polygon_path/polygon_path.h"
#include "polygon_path/simple_paths.h"

namespace tessel {
namespace {

using Loop = std::vector<Point2>;

// Follows a loop from raw points to simple paths: near-duplicate points are dropped, the path gets
// a grid over its edges, and it is cut at crossings until none is left. The comparisons are exact,
// including the starting point and order of each piece, so they pin the order of cutting as well
// as the geometry. The edge grid is tested through the candidate edges it returns for short
// segments.
std::vector<Loop> points_of(const std::vector<PolygonPath>& paths) {
  std::vector<Loop> loops;
  for (const PolygonPath& path : paths) loops.push_back(path.points);
  return loops;
}

TEST(PolygonPathPaths, CleanLoop) {
  struct Case {
    const char* name;
    Loop input;
    std::optional<Loop> cleaned;
  };
  // Fewer than three input points give no loop, while three coinciding points give a loop of one
  // point. In the judged-against row, 9.999988 is dropped for lying 1.2e-5 from 10. The last point
  // is kept because it lies 1.7e-5 from that dropped point, although it is only 5e-6 from the kept
  // one. In the row after it, the last point is dropped for lying 1.2e-5 from its dropped
  // predecessor, though 2.4e-5 from the kept point.
  const std::vector<Case> cases = {
      {"no points", {}, std::nullopt},
      {"two points", {{0, 0}, {1, 1}}, std::nullopt},
      {"all within the tolerance of point 0", {{0, 0}, {0, 0}, {0, 0}}, Loop{{0, 0}}},
      {"last point repeats point 0", {{0, 0}, {4, 0}, {4, 4}, {1e-7, 0}}, Loop{{0, 0}, {4, 0}, {4, 4}}},
      {"collinear points and spikes stay", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {2, 3}, {2, 2.5}},
       Loop{{0, 0}, {1, 0}, {2, 0}, {2, 2}, {2, 3}, {2, 2.5}}},
      {"last point judged against the input point before it",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 9.999988}, {0, 10.000005}},
       Loop{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10.000005}}},
      {"last point near the dropped point before it",
       {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10.000012}, {0, 10.000024}},
       Loop{{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_loop(c.input), c.cleaned) << c.name;
}

TEST(PolygonPathPaths, BuildsSimplePathsInLoopOrder) {
  struct Case {
    const char* name;
    std::vector<Loop> loops;
    std::vector<Loop> paths;
  };
  // In the figure-eight, the edge from (0, 0) to (2, 2) meets the edge from (2, 0) to (0, 2) at
  // (1, 1). Both pieces receive that point, and the piece holding point 0 comes first. A vertex
  // lying on a distant edge cuts the loop in the same way, as (2, 0) does in the next row.
  const std::vector<Case> cases = {
      {"short loops are dropped", {{}, {{0, 0}}, {{0, 0}, {1, 0}}}, {}},
      {"crossing-free loop", {{{0, 0}, {4, 0}, {4, 4}, {4, 4}, {0, 4}}}, {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}},
      {"figure-eight", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}},
       {{{0, 0}, {1, 1}, {0, 2}}, {{2, 2}, {2, 0}, {1, 1}}}},
      {"vertex on a non-neighbouring edge", {{{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}},
       {{{0, 0}, {2, 0}, {0, 4}}, {{4, 0}, {4, 4}, {2, 0}}}},
      {"overlapping collinear edges are not a crossing", {{{0, 0}, {4, 0}, {1, 0}, {3, 0}}},
       {{{0, 0}, {4, 0}, {1, 0}, {3, 0}}}},
      {"three points never split", {{{0, 0}, {1, 0}, {0.5, 0}}}, {{{0, 0}, {1, 0}, {0.5, 0}}}},
      {"two loops keep their order",
       {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}, {{5, 5}, {6, 5}, {6, 6}}},
       {{{0, 0}, {1, 1}, {0, 2}}, {{2, 2}, {2, 0}, {1, 1}}, {{5, 5}, {6, 5}, {6, 6}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(points_of(build_polygon_paths(c.loops)), c.paths) << c.name;
}

TEST(PolygonPathPaths, DoubleFigureEightIsCutUntilSimple) {
  // Two crossings: the piece holding point 0 is split again.
  const std::vector<Loop> loops = {{{0, 0}, {2, 2}, {2, 0}, {4, 2}, {4, 0}, {2, 1.5}, {0, 2}}};
  const std::vector<PolygonPath> paths = build_polygon_paths(loops);
  // Each cut turns one path into two, so two cuts leave at least three. The count is a lower
  // bound: (2, 1.5) also lies on the edge from (2, 2) to (2, 0), which allows a further cut.
  ASSERT_GE(paths.size(), 3u);
  for (const PolygonPath& path : paths) {
    for (std::uint64_t e = 0; e < path.points.size(); ++e) {
      // The modulo closes the path, so the edge from the last point back to point 0 is checked
      // too.
      EXPECT_FALSE(find_crossing_edge(path, path.points[e], path.points[(e + 1) % path.points.size()], e));
    }
  }
}

TEST(PolygonPathPaths, SplitAtFirstCrossingKeepsDirections) {
  const auto pieces = split_at_first_crossing(build_polygon_path({{0, 0}, {2, 2}, {2, 0}, {0, 2}}));
  ASSERT_TRUE(pieces);
  // The piece without point 0 is returned first here, whereas build_polygon_paths lists the piece
  // with point 0 first.
  EXPECT_EQ(pieces->first.points, (Loop{{2, 2}, {2, 0}, {1, 1}}));
  EXPECT_EQ(pieces->second.points, (Loop{{0, 0}, {1, 1}, {0, 2}}));
  EXPECT_FALSE(split_at_first_crossing(build_polygon_path({{0, 0}, {1, 0}, {1, 1}, {0, 1}})));
}

TEST(PolygonPathPaths, EdgeGrid) {
  struct Case {
    std::size_t n;
    std::uint64_t cells;
  };
  // The expected cells per side equal the whole part of the square root of n, plus one. The pairs
  // 3 and 4, and 8 and 9, sit on either side of a step.
  for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{3, 2}, Case{4, 3}, Case{8, 3}, Case{9, 4}, Case{15, 4}}) {
    Loop points;
    for (std::size_t i = 0; i < c.n; ++i) points.push_back({static_cast<double>(i), static_cast<double>(i * i)});
    EXPECT_EQ(build_polygon_path(points).cells, c.cells) << c.n;
  }

  const PolygonPath empty = build_polygon_path({});
  // With no points to bound, the box must be zeros and not the infinities a running minimum might
  // start from.
  EXPECT_EQ(empty.min, (Point2{0, 0}));
  EXPECT_EQ(empty.max, (Point2{0, 0}));

  // A box flat in x puts every edge in column 0; the rows filter alone.
  const PolygonPath flat = build_polygon_path({{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}});
  // Nine points give 4 rows of height 2. The query lies in row 0, which edges 0 and 1 reach, while
  // edge 2 starts at y = 2 in row 1. Edge 8 closes the path from y = 8 to y = 0 and so appears in
  // every row.
  EXPECT_EQ(path_edge_candidates(flat, {1, 0.1}, {1, 0.2}), (std::vector<std::uint64_t>{0, 1, 8}));
  // Row 3 begins at y = 6, so edge 5 is included for its upper end alone.
  EXPECT_EQ(path_edge_candidates(flat, {1, 7.9}, {1, 7.95}), (std::vector<std::uint64_t>{5, 6, 7, 8}));

  // A square of 9 points: only the edges in the slabs of the segment.
  const PolygonPath square =
      build_polygon_path({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0.5, 0.5}});
  // Cells are 0.5 wide, so the query lies in column 3, row 2. Edges 2 and 3 run along x = 2, the
  // box's far side, which must count as the last column and not as one beyond it.
  EXPECT_EQ(path_edge_candidates(square, {1.9, 1.2}, {1.95, 1.1}), (std::vector<std::uint64_t>{2, 3}));
}

TEST(PolygonPathPaths, NanCoordinatesAreSkippedWithoutHarm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Loop> loops = {{{0, 0}, {4, 0}, {nan, 2}, {4, 4}, {0, 4}}};
  const std::vector<PolygonPath> paths = build_polygon_paths(loops);
  ASSERT_EQ(paths.size(), 1u);
  // The NaN point stays in the path and causes no cut, and the next check shows that it leaves the
  // box's maximum alone.
  EXPECT_EQ(paths[0].points.size(), 5u);
  EXPECT_EQ(paths[0].max, (Point2{4, 4}));
}

}  // namespace
}  // namespace tessel
