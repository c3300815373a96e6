// Segment arrangement: the worked cases of region combination, and the
// stages (merging, splitting, sub-edges, probe rays, repair) on small inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "polygon_arrangement/arrangement_edges.h"
#include "polygon_arrangement/boundary_repair.h"
#include "polygon_arrangement/edge_sides.h"
#include "polygon_arrangement/point_merger.h"
#include "polygon_arrangement/polygon_arrangement.h"

namespace tessel {
namespace {

using Loop = std::vector<Point2>;
using Loops = std::vector<Loop>;

// Sums the cross products of neighbouring points, with the modulo closing the loop from last to
// first. Counter-clockwise loops come out positive: the rectangle from (0, 0) to (2, 1) gives (2 +
// 2) / 2 = 2. An empty loop gives 0.
double signed_area(const Loop& loop) {
  double sum = 0;
  for (std::size_t i = 0; i < loop.size(); ++i) sum += cross(loop[i], loop[(i + 1) % loop.size()]);
  return sum / 2;
}

// The loop rotated to start at its lowest point (by x, then y), so that loops
// can be compared whatever vertex the walk started at.
Loop canonical(Loop loop) {
  const auto lowest = std::min_element(loop.begin(), loop.end(), [](const Point2& a, const Point2& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  // Rotation keeps the direction of travel, so a comparison after this still tells a
  // counter-clockwise loop from a clockwise one.
  std::rotate(loop.begin(), lowest, loop.end());
  return loop;
}

// Runs counter-clockwise from the lowest corner, so with x0 < x1 and y0 < y1 the result is already
// in canonical form.
Loop square(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// The reversed loop starts at the former last point, so it has to go through canonical before it
// can be compared.
Loop reversed(Loop loop) {
  std::reverse(loop.begin(), loop.end());
  return loop;
}

RegionPredicate inside(std::size_t g) {
  // The index is captured by value because the predicate outlives this call.
  return [g](std::span<const bool> flags) { return flags[g]; };
}

RegionPredicate inside_both() {
  return [](std::span<const bool> flags) { return flags[0] && flags[1]; };
}

RegionPredicate first_only() {
  return [](std::span<const bool> flags) { return flags[0] && !flags[1]; };
}

TEST(PolygonArrangementBuild, UnusableInputGivesOneEmptyEntryPerPredicate) {
  // Two predicates make an empty result distinguishable: the output must hold two empty entries,
  // not be empty itself. In the case without groups there is no flag 0, so the predicates must not
  // be called there.
  const std::vector<RegionPredicate> two = {inside(0), inside(0)};
  struct EmptyCase {
    std::string name;
    std::vector<ArrangementGroup> groups;
  };
  // In the last case the points span a box of 5 by 5, so a check on the extent alone would let it
  // through, yet neither the doubled point nor the single one yields an edge.
  const std::vector<EmptyCase> cases = {
      {"no groups", {}},
      {"only empty loops", {{{}, {}}}},
      {"all points equal", {{{{1, 1}, {1, 1}, {1, 1}}}}},
      {"loops collapse while other points give the box extent", {{{{0, 0}, {0, 0}}, {{5, 5}}}}},
  };
  for (const EmptyCase& c : cases) {
    const ArrangementOutput out = build_polygon_arrangement(c.groups, two, std::nullopt);
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(*out, (std::vector<Loops>{{}, {}})) << c.name;
  }
  const std::vector<ArrangementGroup> one_square = {{square(0, 0, 1, 1)}};
  // The other way round, good input without predicates gives a present but empty output.
  const ArrangementOutput none = build_polygon_arrangement(one_square, {}, std::nullopt);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(PolygonArrangementBuild, OneSquareComesOutCounterClockwiseWhateverItsInputOrientation) {
  const std::vector<RegionPredicate> predicates = {inside(0)};
  for (const Loop& input : {square(0, 0, 2, 1), reversed(square(0, 0, 2, 1))}) {
    for (const std::optional<double> scale : {std::optional<double>(), std::optional<double>(0.0),
                                              std::optional<double>(-3.0), std::optional<double>(10.0)}) {
      const std::vector<ArrangementGroup> groups = {{input}};
      const ArrangementOutput out = build_polygon_arrangement(groups, predicates, scale);
      ASSERT_TRUE(out);
      ASSERT_EQ(out->size(), 1u);
      ASSERT_EQ((*out)[0].size(), 1u);
      // The points are compared exactly, so the choice of scale, including an absent, zero or
      // negative one, may not shift a coordinate. The clockwise form would fail here, since its
      // second point would be (0, 1) instead of (2, 0).
      EXPECT_EQ(canonical((*out)[0][0]), square(0, 0, 2, 1));
    }
  }
}

TEST(PolygonArrangementBuild, CombinesGroupsByTheirEvenOddFlags) {
  struct CombineCase {
    std::string name;
    std::vector<ArrangementGroup> groups;
    std::vector<RegionPredicate> predicates;
    std::vector<Loops> expected;  // canonical loops per predicate
  };
  const Loop unit = square(0, 0, 1, 1);
  // Flags follow the parity within one group: the loop listed twice uses each edge twice there,
  // which is even, while the same loop in two groups is odd in both. In the last case the shared
  // piece from (2, 0) to (2, 1) is interior to the union and vanishes, but (2, 0) stays as a point
  // of the outline although it lies straight between its neighbours.
  const std::vector<CombineCase> cases = {
      {"a degenerate loop and a loop of two points add nothing",
       {{unit, {{3, 3}, {3, 3}, {3, 3}}, {{0.2, 0.2}, {0.8, 0.6}}}},
       {inside(0)},
       {{unit}}},
      {"a loop listed twice in one group cancels itself", {{unit, unit}}, {inside(0)}, {{}}},
      {"the same loop in two groups is inside both", {{unit}, {reversed(unit)}}, {inside_both()}, {{unit}}},
      {"a hole comes out clockwise after its outer loop",
       {{square(0, 0, 4, 4), square(1, 1, 2, 2)}},
       {inside(0)},
       {{square(0, 0, 4, 4), canonical(reversed(square(1, 1, 2, 2)))}}},
      {"overlapping squares: the overlap and the L-shaped rest",
       {{square(0, 0, 2, 2)}, {square(1, 1, 3, 3)}},
       {inside_both(), first_only()},
       {{square(1, 1, 2, 2)}, {{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}}},
      {"a vertex lying on another loop's edge splits that edge",
       {{square(0, 0, 2, 2)}, {square(2, 0, 3, 1)}},
       {[](std::span<const bool> f) { return f[0] || f[1]; }},
       {{{{0, 0}, {2, 0}, {3, 0}, {3, 1}, {2, 1}, {2, 2}, {0, 2}}}}},
  };
  for (const CombineCase& c : cases) {
    const ArrangementOutput out = build_polygon_arrangement(c.groups, c.predicates, std::nullopt);
    ASSERT_TRUE(out) << c.name;
    ASSERT_EQ(out->size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < out->size(); ++i) {
      ASSERT_EQ((*out)[i].size(), c.expected[i].size()) << c.name << ", predicate " << i;
      for (std::size_t k = 0; k < (*out)[i].size(); ++k) {
        // Loops are matched by position, so the order within a predicate, such as the outer loop
        // before its hole, is checked as well.
        EXPECT_EQ(canonical((*out)[i][k]), c.expected[i][k]) << c.name << ", predicate " << i << ", loop " << k;
      }
    }
  }
}

TEST(PolygonArrangementBuild, CollectArrangementFacesCutsARegionByARectangle) {
  const Loops region = {square(0, 0, 1, 1)};
  const Loops rectangle = {{{-1, -1}, {2, -1}, {2, 0.5}, {-1, 0.5}}};
  // Op 1 keeps what lies in both inputs and op 2 what lies only in the first. The rectangle covers
  // the square up to y = 0.5, so the two results are its lower and upper halves.
  const std::vector<std::uint8_t> ops = {1, 2};
  const ArrangementOutput out = collect_arrangement_faces(region, rectangle, ops, std::nullopt);
  ASSERT_TRUE(out);
  ASSERT_EQ(out->size(), 2u);
  ASSERT_EQ((*out)[0].size(), 1u);
  ASSERT_EQ((*out)[1].size(), 1u);
  EXPECT_EQ(canonical((*out)[0][0]), square(0, 0, 1, 0.5));
  EXPECT_EQ(canonical((*out)[1][0]), square(0, 0.5, 1, 1));
  EXPECT_GT(signed_area((*out)[0][0]), 0);
  EXPECT_GT(signed_area((*out)[1][0]), 0);

  const std::vector<std::uint8_t> union_only = {0};
  const ArrangementOutput joined = collect_arrangement_faces(region, rectangle, union_only, std::nullopt);
  ASSERT_TRUE(joined);
  ASSERT_EQ((*joined)[0].size(), 1u);
  // The union is the 3 by 1.5 rectangle plus the upper half of the unit square, which sticks out
  // above it: 4.5 + 0.5 = 5.
  EXPECT_DOUBLE_EQ(signed_area((*joined)[0][0]), 3 * 1.5 + 0.5);
}

TEST(PolygonArrangementBuild, MergingTakesTheFirstStoredPointInSearchOrder) {
  PointMerger merger(1.0, 0);
  EXPECT_EQ(merger.merge_point({-0.2, 0.5}), 0u);  // cell (-1, 0)
  // The distance to point 0 is about 1.77, beyond the tolerance of 1, so this becomes a new point.
  EXPECT_EQ(merger.merge_point({1.5, 0}), 1u);     // cell (1, 0)
  // (0.6, 0) is 0.9 from point 1 and 0.94 from point 0: both match, and the
  // cell of point 0 (dx = -1) is searched first.
  EXPECT_EQ(merger.merge_point({0.6, 0}), 0u);
  EXPECT_EQ(merger.merge_point({1.9, 0}), 1u);
  // The nearest stored point is point 1 at a distance of 1.6. Points that merged were not stored
  // themselves, so five calls leave three points.
  EXPECT_EQ(merger.merge_point({3.1, 0}), 2u);
  EXPECT_EQ(merger.points().size(), 3u);
}

// The edges of the given loops, one group each, split against each other.
std::vector<ArrangementEdge> split_loops(const std::vector<Loops>& groups, PointMerger& merger) {
  std::vector<std::span<const Loop>> views(groups.begin(), groups.end());
  std::vector<ArrangementEdge> edges = loops_to_edges(views, merger);
  // The same merger serves both steps, so a crossing that falls on an existing vertex gets that
  // vertex's index instead of a new one.
  split_edges(edges, merger);
  return edges;
}

TEST(PolygonArrangementBuild, SplitsAtCrossingsAndVerticesButNotAtSharedEnds) {
  {
    // Edges meeting only at shared vertices are not cut.
    PointMerger merger(1e-6, 0);
    const std::vector<ArrangementEdge> edges = split_loops({{{{0, 0}, {1, 0}, {0, 1}}}}, merger);
    ASSERT_EQ(edges.size(), 3u);
    for (const ArrangementEdge& e : edges) EXPECT_TRUE(e.splits.empty());
  }
  {
    // Edge 3, (1, 0) -> (1, 1), starts on edge 0, (0, 0) -> (2, 0): edge 0 is
    // split there (once per finding), while the crossing at the very start of
    // edge 3 merges into its from point and is not recorded on it.
    PointMerger merger(1e-6, 0);
    // Points are numbered in the order the loops are read: the first loop takes 0 to 2 and the
    // second 3 to 5, with (1, 0) as 3. Edge 5, from (1.5, 1) back to (1, 0), also ends on edge 0,
    // so edge 0 can be split at point 3 more than once.
    const std::vector<Loops> groups = {{{{0, 0}, {2, 0}, {2, -1}}}, {{{1, 0}, {1, 1}, {1.5, 1}}}};
    const std::vector<ArrangementEdge> edges = split_loops(groups, merger);
    ASSERT_EQ(edges.size(), 6u);
    EXPECT_TRUE(edges[3].splits.empty());
    ASSERT_FALSE(edges[0].splits.empty());
    for (const EdgeSplit& s : edges[0].splits) {
      EXPECT_EQ(s.point, 3u);
      EXPECT_DOUBLE_EQ(s.t, 0.5);
    }
    // The crossing on edge 0 merged into point 3, so the count stays at the six loop vertices.
    EXPECT_EQ(merger.points().size(), 6u);
  }
  {
    // Collinear overlapping edges of two groups share their common piece,
    // which counts once for each group.
    PointMerger merger(1e-6, 0);
    const std::vector<Loops> groups = {{{{0, 0}, {2, 0}, {1, 1}}}, {{{1, 0}, {3, 0}, {2, -1}}}};
    std::vector<ArrangementEdge> edges = split_loops(groups, merger);
    const SubEdgeTable table = build_sub_edges(edges, 2, 0);
    const std::uint64_t a = 3;  // (1, 0)
    const std::uint64_t b = 1;  // (2, 0)
    // A sub-edge is stored with the smaller point index first, whatever its direction, so the
    // piece from (1, 0) to (2, 0) is found as low 1, high 3.
    const auto shared = std::find_if(table.sub_edges.begin(), table.sub_edges.end(),
                                     [&](const SubEdge& s) { return s.low == b && s.high == a; });
    ASSERT_NE(shared, table.sub_edges.end());
    const std::uint64_t k = static_cast<std::uint64_t>(shared - table.sub_edges.begin());
    // The counts are laid out per sub-edge with one entry per group, so with two groups sub-edge k
    // owns entries 2k and 2k + 1.
    EXPECT_EQ(table.counts[2 * k], 1u);
    EXPECT_EQ(table.counts[2 * k + 1], 1u);
    // The line along y = 0 falls into three pieces, 0 to 1, 1 to 2 and 2 to 3, and the four
    // slanted edges stay whole, which makes 7.
    EXPECT_EQ(table.sub_edges.size(), 7u);
    // Parity is taken per group, not over the sum: the shared piece has a total count of 2 but is
    // odd in each group, so it must be kept.
    EXPECT_EQ(odd_sub_edges(table).edges.size(), 7u);
  }
}

// Odd sub-edges of group 0 between the given points, each used once.
OddSubEdges odd_edges(const std::vector<SubEdge>& edges) {
  OddSubEdges odd;
  odd.edges = edges;
  odd.parity.assign(edges.size(), 1);
  odd.words_per_edge = 1;
  return odd;
}

TEST(PolygonArrangementBuild, ProbeRaysCountEndsOnTheirLineAsNonNegative) {
  // Sub-edge 0 runs from (0, 0) to (2, 0); its first probe goes straight up
  // from (1, 0) through (1, 1), the shared vertex of two further sub-edges.
  struct ProbeCase {
    std::string name;
    Point2 far_first, far_second;
    bool inside_on_left;
  };
  const std::vector<ProbeCase> cases = {
      {"far ends on opposite sides: one crossing", {0, 2}, {2, 2}, true},
      {"both far ends negative: two crossings", {0, 2}, {0.5, 3}, false},
      {"both far ends non-negative: none", {2, 2}, {1.5, 3}, false},
  };
  // On the ray's line x = 1 the negative side is x < 1, and the shared vertex itself counts as
  // non-negative. In the first case only the sub-edge to (0, 2) changes sides, so one crossing
  // puts the area above inside. Two crossings or none leave it outside, and the inside is then
  // below sub-edge 0.
  const std::vector<RegionPredicate> predicates = {inside(0)};
  for (const ProbeCase& c : cases) {
    const std::vector<Point2> points = {{0, 0}, {2, 0}, {1, 1}, c.far_first, c.far_second};
    const OddSubEdges odd = odd_edges({{0, 1}, {2, 3}, {2, 4}});
    const EdgeSides sides = classify_edge_sides(odd, points, 1e-6, 1, predicates);
    EXPECT_TRUE(sides.unresolved.empty()) << c.name;
    // A boundary edge has the inside on its left. Above sub-edge 0 is the left of 0 -> 1, so an
    // inside below it requires the direction 1 -> 0.
    const DirectedEdge expected = c.inside_on_left ? DirectedEdge{0, 1} : DirectedEdge{1, 0};
    const std::vector<DirectedEdge>& list = sides.boundaries[0];
    // The other two sub-edges are classified in the same call and may add entries of their own, so
    // the list is searched rather than compared.
    EXPECT_NE(std::find(list.begin(), list.end(), expected), list.end()) << c.name;
  }
}

TEST(PolygonArrangementBuild, AProbeCloseToACrossingIsAbandonedAndNineMakeTheSubEdgeUnresolved) {
  // The second sub-edge lies on the line of the first, so every probe ray of
  // either crosses the other at its own origin.
  const std::vector<Point2> points = {{0, 0}, {1, 0}, {-1, 0}, {2, 0}};
  const OddSubEdges odd = odd_edges({{0, 1}, {2, 3}});
  const std::vector<RegionPredicate> predicates = {inside(0)};
  const EdgeSides sides = classify_edge_sides(odd, points, 1e-6, 1, predicates);
  // The short sub-edge from 0 to 1 lies wholly within the long one from -1 to 2, so each of its
  // probes starts on the other and none can decide.
  ASSERT_EQ(sides.unresolved.size(), 1u);
  EXPECT_EQ(sides.unresolved[0].low, 0u);
  EXPECT_EQ(sides.unresolved[0].high, 1u);
  // The longer sub-edge reaches beyond the shorter one: its third probe
  // (at 0.29) leaves outside the shorter one's extent and decides.
  EXPECT_EQ(sides.boundaries[0], (std::vector<DirectedEdge>{{3, 2}}));
}

TEST(PolygonArrangementBuild, RepairClosesOpenChainsByPathsThenByNearEnds) {
  const double t = 1e-3;
  struct RepairCase {
    std::string name;
    std::vector<Point2> points;
    std::vector<DirectedEdge> boundary;
    std::vector<SubEdge> unresolved;
    bool closes;
    std::vector<DirectedEdge> expected;
  };
  // Four tolerances are 0.004, so a gap of 0.0035 is closed and one of 0.0045 is not. In the path
  // case the walk goes 2, 3, 0 and its edges are appended last step first, turned to the walking
  // direction whatever way the sub-edge is stored. In the last case two edges arrive at point 1
  // and points 2 and 3 are both 0.002 away; 3 is taken first, then 2.
  const std::vector<RepairCase> cases = {
      {"ends within four tolerances get a direct edge",
       {{0, 0}, {1, 0}, {0.0035, 0}},
       {{0, 1}, {1, 2}},
       {},
       true,
       {{0, 1}, {1, 2}, {2, 0}}},
      {"ends farther apart make the repair fail", {{0, 0}, {1, 0}, {0.0045, 0}}, {{0, 1}, {1, 2}}, {}, false, {}},
      {"a path of unresolved sub-edges is walked from the arriving end",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
       {{0, 1}, {1, 2}},
       {{2, 3}, {0, 3}},
       true,
       {{0, 1}, {1, 2}, {3, 0}, {2, 3}}},
      {"among equally near partners the later one wins",
       {{0, 0}, {1, 0}, {1, 0.002}, {1, -0.002}, {3, 3}},
       {{2, 0}, {0, 1}, {3, 4}, {4, 1}},
       {},
       true,
       {{2, 0}, {0, 1}, {3, 4}, {4, 1}, {1, 3}, {1, 2}}},
  };
  for (const RepairCase& c : cases) {
    // The repair changes the list in place, so each case works on a copy.
    std::vector<DirectedEdge> boundary = c.boundary;
    const bool closes = repair_boundary(boundary, c.unresolved, c.points, t, 0);
    EXPECT_EQ(closes, c.closes) << c.name;
    // After a failed repair the contents of the list are left unchecked; only the return value
    // matters then.
    if (c.closes) {
      EXPECT_EQ(boundary, c.expected) << c.name;
    }
  }
}

}  // namespace
}  // namespace tessel
