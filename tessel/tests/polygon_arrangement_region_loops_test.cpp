// Loop tracing over hand-made boundary edge lists, and the op-code predicates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "polygon_arrangement/face_predicates.h"
#include "polygon_arrangement/region_loops.h"

namespace tessel {
namespace {

using Loops = std::vector<std::vector<Point2>>;

// Traces loops from small boundary edge lists and evaluates op codes, comparing both with exact
// expected values. Each trace row gives points and directed edges that index them, and
// trace_region_loops returns loops of coordinates. Loop order and starting point are compared too,
// so a change in where walks start or how ties break fails here even when the outlined region is
// the same. The op codes go through face_op_test first and then through make_face_predicates,
// whose results must agree with it.
struct TraceCase {
  std::string name;
  std::vector<Point2> points;
  std::vector<DirectedEdge> edges;
  Loops expected;
};

TEST(PolygonArrangementRegionLoops, TracesLoopsByTheSharpestLeftTurn) {
  // Ordered comparisons with NaN are false, so a turn measured to such a point can never win as
  // the sharpest. The last two rows cover a vertex with one such way out and a vertex with two.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In the equal-turn row, edges 1 and 2 both leave (0, 0) along the diagonal. Edge 1 wins and
  // leads through (2, 2) back to the start. The leftover walk 1 -> 2 -> 0 then finds edge 0 used
  // up and adds no loop.
  const std::vector<TraceCase> cases = {
      {"no edges", {{0, 0}}, {}, {}},
      {"a counter-clockwise triangle starts at the from point of edge 0",
       {{0, 0}, {1, 0}, {0, 1}},
       {{1, 2}, {2, 0}, {0, 1}},
       {{{1, 0}, {0, 1}, {0, 0}}}},
      {"a hole touching the outer boundary is one loop through that vertex twice",
       {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {1, 2}, {2, 1}},
       {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4}, {4, 5}, {5, 0}},
       {{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {1, 2}, {2, 1}}}},
      {"two edges back and forth close after two vertices and yield nothing",
       {{0, 0}, {1, 0}},
       {{0, 1}, {1, 0}},
       {}},
      {"two squares sharing a corner stay two loops",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {2, 1}, {2, 2}, {1, 2}},
       {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}, {4, 5}, {5, 6}, {6, 2}},
       {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}}},
      {"equal turns go to the lower edge index",
       {{0, -1}, {0, 0}, {1, 1}, {2, 2}},
       {{0, 1}, {1, 3}, {1, 2}, {3, 0}, {2, 0}},
       {{{0, -1}, {0, 0}, {2, 2}}}},
      {"an edge straight back is skipped when the vertex has others",
       {{0, 0}, {1, 0}, {2, 0}, {1, 1}},
       // At vertex 2, edge 2 -> 1 leads back and ties with 2 -> 0 at a full
       // turn; the lower index would win if it were not skipped.
       {{1, 2}, {2, 1}, {2, 0}, {0, 3}, {3, 1}},
       {{{1, 0}, {2, 0}, {0, 0}, {1, 1}}}},
      {"a walk into a dead end yields nothing and uses up its edges",
       {{0, 0}, {1, 0}, {0, 1}, {0, 0.1}},
       {{0, 1}, {1, 3}, {1, 2}, {2, 0}},
       {}},
      {"a walk whose only turn is not a number is abandoned",
       {{0, 0}, {1, 0}, {nan, 0}},
       {{0, 1}, {1, 2}, {2, 0}},
       {}},
      {"a walk whose every candidate turn is not a number is abandoned",
       {{0, 0}, {1, 0}, {nan, 0}, {0, nan}},
       {{0, 1}, {1, 2}, {1, 3}, {2, 0}, {3, 0}},
       {}},
  };
  for (const TraceCase& c : cases) {
    const Loops loops = trace_region_loops(c.edges, c.points);
    // This has to stop the test on a mismatch, because the next loop indexes both lists by the
    // traced count.
    ASSERT_EQ(loops.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < loops.size(); ++i) EXPECT_EQ(loops[i], c.expected[i]) << c.name << ", loop " << i;
  }
}

TEST(PolygonArrangementRegionLoops, OpCodesTestTheFlagsOfTwoGroups) {
  struct OpCase {
    std::uint8_t op;
    bool expected[4];  // flags (0, 0), (1, 0), (0, 1), (1, 1)
  };
  // Code 0 accepts either flag, code 1 needs both, and code 2 takes the first without the second.
  // Codes 3 and 255 must answer as code 2 does.
  const std::vector<OpCase> cases = {
      {0, {false, true, true, true}},
      {1, {false, false, false, true}},
      {2, {false, true, false, false}},
      {3, {false, true, false, false}},
      {255, {false, true, false, false}},
  };
  // The rows must keep the order of the expected columns, since f indexes both.
  const bool flags[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const OpCase& c : cases) {
    for (int f = 0; f < 4; ++f) EXPECT_EQ(face_op_test(c.op, flags[f]), c.expected[f]) << int(c.op) << " " << f;
  }

  const std::vector<std::uint8_t> ops = {1, 0, 2};
  const std::vector<RegionPredicate> predicates = make_face_predicates(ops);
  ASSERT_EQ(predicates.size(), 3u);
  // The first two flags are (0, 1), for which the table above gives false, true, false for codes
  // 1, 0, 2. A predicate built out of order would therefore show.
  const bool outside_first[3] = {false, true, true};
  for (std::size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(predicates[i](outside_first), face_op_test(ops[i], outside_first)) << i;
  }
  EXPECT_TRUE(make_face_predicates({}).empty());
}

}  // namespace
}  // namespace tessel
