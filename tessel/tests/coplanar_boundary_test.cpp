// Boundary loops of a coplanar cluster: groups and loops of small sets of
// triangles, the reports of untraceable and dropped triangles, and the loop
// thinning and small-loop routines.
#include <gtest/gtest.h>

#include "coplanar_boundary/cluster_boundary.h"

namespace tessel {
namespace {

// Small hand-made triangle sets are traced into groups of boundary loops, and the loop thinning
// and filtering routines are called directly on hand-made loops. A triangle carries its own id and
// three consecutive vertex ids; the ids reappear in a group's sources and in the report, the
// vertex ids on the loop points. The tracing helper supplies one key and one default attribute
// record per triangle, then returns the groups together with the report. Loops are compared in
// sequence, so the starting point matters as well as the shape.
Triangle2d tri(Point2 a, Point2 b, Point2 c, std::uint32_t id, std::uint32_t v0 = 0) {
  return {{{{a, v0}, {b, v0 + 1}, {c, v0 + 2}}}, id};
}

struct Traced {
  std::vector<TracedGroup> groups;
  BoundaryReport report;
};

Traced trace(const std::vector<Triangle2d>& triangles, std::vector<std::uint32_t> keys = {}) {
  // Without keys all triangles share key 0, so only their geometry can separate them into groups.
  if (keys.empty()) keys.assign(triangles.size(), 0);
  const std::vector<std::optional<TriangleCornerAttributes2d>> attributes(triangles.size(),
                                                                          TriangleCornerAttributes2d{});
  BoundaryOptions options;
  options.group_keys = keys;
  options.attributes = attributes;
  Traced t;
  t.groups = trace_cluster_boundary(triangles, options, t.report);
  return t;
}

std::vector<Point2> positions(const ClusterLoop& loop) {
  std::vector<Point2> out;
  for (const LoopPoint& p : loop) out.push_back(p.position);
  return out;
}

ClusterLoop loop_of(std::vector<Point2> points) {
  ClusterLoop loop;
  for (const Point2& p : points) loop.push_back({p, kNoSourceId});
  return loop;
}

TEST(CoplanarBoundaryTest, GroupsAndLoops) {
  EXPECT_TRUE(trace({}).groups.empty());

  const Traced one = trace({tri({0, 0}, {1, 0}, {0, 1}, 5)});
  ASSERT_EQ(one.groups.size(), 1u);
  EXPECT_EQ(one.groups[0].source_ids, (std::vector<std::uint32_t>{5}));
  ASSERT_EQ(one.groups[0].loops.size(), 1u);
  EXPECT_EQ(positions(one.groups[0].loops[0]), (std::vector<Point2>{{0, 0}, {1, 0}, {0, 1}}));
  // This is the vertex id given to the first corner, not the triangle's id 5.
  EXPECT_EQ(one.groups[0].loops[0][0].source_id, 0u);

  const Traced square = trace({tri({0, 0}, {1, 0}, {1, 1}, 1), tri({0, 0}, {1, 1}, {0, 1}, 2)});
  ASSERT_EQ(square.groups.size(), 1u);
  ASSERT_EQ(square.groups[0].loops.size(), 1u);
  // The two triangles run along the diagonal in opposite directions, so it is interior and only
  // the four outer corners remain.
  EXPECT_EQ(square.groups[0].loops[0].size(), 4u);

  const Traced corner = trace({tri({0, 0}, {1, 0}, {0, 1}, 1), tri({1, 0}, {2, 0}, {2, 1}, 2)});
  // Sharing just the point (1, 0) doesn't join triangles into a group.
  EXPECT_EQ(corner.groups.size(), 2u);

  const Traced keyed = trace({tri({0, 0}, {1, 0}, {1, 1}, 1), tri({0, 0}, {1, 1}, {0, 1}, 2)}, {0, 1});
  ASSERT_EQ(keyed.groups.size(), 2u);
  // The square from above with differing keys: the diagonal is now a boundary of both groups, and
  // each loop keeps three corners.
  EXPECT_EQ(keyed.groups[0].loops[0].size(), 3u);
}

TEST(CoplanarBoundaryTest, TJunctionVertexIsThinnedAway) {
  // The big triangle's bottom edge carries the small ones' shared corner.
  const Traced t =
      trace({tri({0, 0}, {2, 0}, {1, 1}, 1), tri({0, 0}, {1, -1}, {1, 0}, 2, 10), tri({1, 0}, {1, -1}, {2, 0}, 3, 20)},
            {0, 1, 1});
  ASSERT_EQ(t.groups.size(), 2u);
  // Had (1, 0) stayed on the edge from (0, 0) to (2, 0), this loop would have four points.
  EXPECT_EQ(t.groups[0].loops[0].size(), 3u);
}

TEST(CoplanarBoundaryTest, OppositeWindingsAreUntracedAndCollapsedTrianglesDropped) {
  // The second triangle is wound clockwise, so both run the diagonal from (1, 1) to (0, 0) and it
  // can't cancel. Neither triangle yields a loop, and both ids are reported.
  const Traced t = trace({tri({0, 0}, {1, 0}, {1, 1}, 1), tri({0, 0}, {0, 1}, {1, 1}, 2)});
  EXPECT_TRUE(t.groups.empty());
  EXPECT_EQ(t.report.untraced_ids, (std::vector<std::uint32_t>{1, 2}));

  // Triangle 9 repeats the point (3, 3) and has no area. It is reported as dropped, while the
  // sound triangle still gets its group.
  const Traced d = trace({tri({0, 0}, {1, 0}, {0, 1}, 1), tri({3, 3}, {3, 3}, {4, 4}, 9)});
  EXPECT_EQ(d.report.dropped_ids, (std::vector<std::uint32_t>{9}));
  EXPECT_EQ(d.groups.size(), 1u);
}

TEST(CoplanarBoundaryTest, CollinearFlagsAndLoopThinning) {
  const ClusterLoop l = loop_of({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_EQ(collinear_vertex_flags(l, 1e-7), (std::vector<bool>{false, true, false, false, false}));
  // The path turns back at (1, 0), so this is the tip of a spike, not a point between its
  // neighbours.
  EXPECT_FALSE(collinear_vertex_flags(loop_of({{0, 0}, {1, 0}, {0, 0}}), 1e-7)[1]);
  // A deviation of 1e-7, equal to the tolerance passed in, still counts as collinear.
  EXPECT_EQ(collinear_vertex_flags(loop_of({{0, 0}, {1, 1e-7}, {2, 0}}), 1e-7)[1], true);

  EXPECT_EQ(positions(simplify_loop(l, 1e-7)), (std::vector<Point2>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}));
  const ClusterLoop line = loop_of({{0, 0}, {1, 0}, {2, 0}});
  // Removing the middle point would leave two points, too few for a loop, so the input comes back
  // unchanged.
  EXPECT_EQ(positions(simplify_loop(line, 1e-7)), positions(line));
  const ClusterLoop near = loop_of({{0, 0}, {1, 0}, {1, 0.5}, {1, 1}, {0, 1}});
  EXPECT_EQ(positions(simplify_loop(near, 1e-7)), (std::vector<Point2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  EXPECT_TRUE(simplify_loops({}).empty());
}

TEST(CoplanarBoundaryTest, SmallLoopsGoOnlyWithoutRefinement) {
  std::vector<ClusterLoop> loops{loop_of({{0, 0}, {1, 0}, {0, 1}}), loop_of({{0, 0}, {2, 0}, {0, 2}}),
                                  loop_of({{5, 5}, {7, 5}, {5, 7}})};
  // Areas pair with loops by index, here as twice each triangle's area. The first loop goes and
  // the other two keep their order, which the distinct corners below confirm.
  const std::vector<double> areas{1, 4, 4};
  const std::vector<ClusterLoop> kept = drop_small_loops(loops, 1, areas, 2);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0][1].position, (Point2{2, 0}));
  EXPECT_EQ(kept[1][0].position, (Point2{5, 5}));
  const std::vector<double> nan_area{std::nan(""), 4, 4};
  // With 0 as the second argument all three loops stay, even the one whose area is NaN.
  EXPECT_EQ(drop_small_loops(loops, 0, nan_area, 2).size(), 3u);
}

}  // namespace
}  // namespace tessel
