// Plane frames and cluster projection: the frame axes of the worked
// normals, the normalised cluster frame and its two mappings, and which
// records the covered-triangle filter drops.
#include <gtest/gtest.h>

#include <cmath>

#include "coplanar_projection/cluster_frame.h"
#include "coplanar_projection/covered_triangles.h"
#include "predicates/vector.h"

namespace tessel {
namespace {

// Checks three stages of the projection against hand-worked values: a frame built from a normal, a
// cluster frame that centres and scales points within it, and a filter that drops triangles lying
// under another. The second test depends on the axes pinned by the first, so a different axis
// choice would also change its centres and local points. The filter tests build 2D records
// directly and compare the source numbers that survive, in order.
void expect_point(Point3 a, Point3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-15);
  EXPECT_NEAR(a.y, b.y, 1e-15);
  EXPECT_NEAR(a.z, b.z, 1e-15);
}

TEST(CoplanarProjectionTest, FrameAxesOfTheWorkedNormals) {
  const double r2 = std::sqrt(2.0), r6 = std::sqrt(6.0);
  const struct {
    Point3 normal;
    Point3 u;
    Point3 v;
  } cases[] = {
      {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
      {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 0}, {0, -1, 0}, {1, 0, 0}},
      {{0, 0, 2}, {0, -1, 0}, {1, 0, 0}},
      {{1, 1, 1}, {0, -1 / r2, 1 / r2}, {2 / r6, -1 / r6, -1 / r6}},
      {{0.6, 0.8, 0}, {-0.8, 0.6, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.normal.x << " " << c.normal.y << " " << c.normal.z);
    const PlaneFrame f = plane_frame_from_normal(c.normal);
    expect_point(f.axis_u, c.u);
    expect_point(f.axis_v, c.v);
    // Keeps the frame right-handed. It also pins the stored normal for inputs that are not unit
    // vectors: (0, 0, 0) and (0, 0, 2) must both give (0, 0, 1).
    expect_point(cross(f.axis_u, f.axis_v), f.normal);
  }
}

TEST(CoplanarProjectionTest, ClusterFrameMapsThePointsIntoTheUnitSquare) {
  // For a +z normal u is -y and v is x, so the points become (0, 0), (0, 4) and (-2, 4). Their box
  // has centre (-1, 2) and larger half side 2, which puts (4, 2, 0) at ((-2 + 1) / 2, (4 - 2) / 2)
  // = (-0.5, 1).
  const std::vector<Point3> points{{0, 0, 0}, {4, 0, 0}, {4, 2, 0}};
  const ClusterFrame frame = build_cluster_frame({0, 0, 1}, {0, 0, 0}, points);
  EXPECT_EQ(frame.center.x, -1);
  EXPECT_EQ(frame.center.y, 2);
  EXPECT_EQ(frame.half_extent, 2);
  EXPECT_EQ(frame.to_local({4, 2, 0}), (Point2{-0.5, 1}));
  EXPECT_EQ(frame.to_world({-0.5, 1}), (Point3{4, 2, 0}));

  const ClusterFrame empty = build_cluster_frame({0, 0, 1}, {1, 2, 3}, {});
  EXPECT_EQ(empty.center, (Point2{0, 0}));
  // Without any spread the half extent stops at a floor of 1e-12, so scaling by it cannot divide
  // by zero.
  EXPECT_EQ(empty.half_extent, 1e-12);
  EXPECT_EQ(empty.origin, (Point3{1, 2, 3}));
  const std::vector<Point3> same{{3, 1, 0}, {3, 1, 0}};
  const ClusterFrame flat = build_cluster_frame({0, 0, 1}, {0, 0, 0}, same);
  EXPECT_EQ(flat.half_extent, 1e-12);
  EXPECT_EQ(flat.center, (Point2{-1, 3}));
}

Triangle2d tri(Point2 a, Point2 b, Point2 c, std::uint32_t id) { return {{{{a, 0}, {b, 1}, {c, 2}}}, id}; }

std::vector<std::uint32_t> ids(const std::vector<Triangle2d>& records) {
  std::vector<std::uint32_t> out;
  for (const Triangle2d& r : records) out.push_back(r.source_triangle);
  return out;
}

TEST(CoplanarProjectionTest, CoveredTriangles) {
  // A record goes only when one other record covers it alone. Touching the border counts as
  // covered, and winding does not matter: the second identical record is clockwise and still
  // covers the first.
  const Triangle2d big = tri({-1, -1}, {1, -1}, {0, 1}, 0);
  const struct {
    const char* name;
    std::vector<Triangle2d> input;
    std::vector<std::uint32_t> kept;
  } cases[] = {
      {"empty", {}, {}},
      {"one", {big}, {0}},
      {"identical records: the first goes", {big, tri({-1, -1}, {0, 1}, {1, -1}, 1)}, {1}},
      {"small inside", {tri({-0.1, -0.5}, {0.1, -0.5}, {0, -0.3}, 7), big}, {0}},
      {"small sharing an edge", {tri({-1, -1}, {1, -1}, {0, -0.8}, 7), big}, {0}},
      {"zero area stays", {tri({0, 0}, {0.1, 0}, {0.2, 0}, 7), big}, {7, 0}},
      {"partly outside stays", {tri({0.5, -0.5}, {1.5, -0.5}, {1, 0.5}, 7), big}, {7, 0}},
      // Covered exactly by two halves whose common edge runs through its centroid.
      {"split cover",
       {tri({-1, -1}, {0, -1}, {0, 1}, 1), tri({0, -1}, {1, -1}, {0, 1}, 2),
        tri({-0.5, -0.5}, {0.5, -0.5}, {0, 0.5}, 3)},
       {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(drop_covered_triangles(c.input)), c.kept);
  }
}

TEST(CoplanarProjectionTest, CoveredFilterOnAFineGridUnderACoarseSquare) {
  // The coarse square is split along x + y = 0; the fine squares along
  // their other diagonals. Every fine triangle off the split lies under one
  // coarse half and goes; one crossing the split, whose centroid lies on it
  // up to rounding, may stay.
  std::vector<Triangle2d> records{tri({-1, -1}, {1, -1}, {-1, 1}, 0), tri({1, -1}, {1, 1}, {-1, 1}, 1)};
  std::uint32_t id = 2;
  for (int i = 0; i < 8; ++i) {
    for (int j = 0; j < 8; ++j) {
      const double x0 = -1 + 0.25 * i, y0 = -1 + 0.25 * j, s = 0.25;
      records.push_back(tri({x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, id++));
      records.push_back(tri({x0, y0}, {x0 + s, y0 + s}, {x0, y0 + s}, id++));
    }
  }
  const std::vector<std::uint32_t> kept = ids(drop_covered_triangles(records));
  ASSERT_GE(kept.size(), 2u);
  // The split crosses the eight squares with i + j = 7, two triangles each. There x0 + y0 = -0.25,
  // and both centroids have x + y = x0 + y0 + 0.25 = 0.
  EXPECT_LE(kept.size(), 2u + 16u);
  EXPECT_EQ(kept[0], 0u);
  EXPECT_EQ(kept[1], 1u);
  for (std::size_t i = 2; i < kept.size(); ++i) {
    // kept[i] can index records because id starts at 2, after the two coarse halves, and grows
    // with each push.
    const Triangle2d& r = records[kept[i]];
    const Point2 g = (r.corners[0].point + r.corners[1].point + r.corners[2].point) * (1.0 / 3.0);
    EXPECT_NEAR(g.x + g.y, 0, 1e-12);
  }
}

}  // namespace
}  // namespace tessel
