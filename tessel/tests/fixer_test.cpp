// The degenerate-triangle repair: collapsed triangles, short-edge merges
// with their flip test, caps split across their longest edge, and closed
// meshes staying closed.
#include <gtest/gtest.h>

#include "analyzer/triangle_quality.h"
#include "fixer/degenerate_repair.h"
#include "simplifier_fixtures.h"
#include "structure/edits.h"

namespace tessel {
namespace {

using fixtures::built;
using fixtures::Ids;
using fixtures::live_count;
using fixtures::live_welded_triangles;
using fixtures::mesh_of;

// The unit cube of 12 triangles with its top face (z = 1) replaced: the top
// corners A, B, C, D (0, 0), (1, 0), (1, 1), (0, 1) are mesh vertices 24 to
// 27, and `extra` follow from 28 on.
Mesh cube_with_top(std::vector<Point3> extra, std::vector<TriangleIndices> top) {
  Mesh mesh = fixtures::grid_box(1);
  mesh.triangles.erase(mesh.triangles.begin() + 2, mesh.triangles.begin() + 4);
  for (const Point3 p : {Point3{0, 0, 1}, Point3{1, 0, 1}, Point3{1, 1, 1}, Point3{0, 1, 1}}) mesh.positions.push_back(p);
  for (const Point3& p : extra) mesh.positions.push_back(p);
  for (const TriangleIndices& t : top) mesh.triangles.push_back(t);
  return mesh;
}

constexpr std::uint32_t kA = 24, kB = 25, kC = 26, kD = 27, kExtra = 28;

TEST(FixerTest, WithoutDegenerateTrianglesNothingChanges) {
  MeshStructure s = built(fixtures::grid_box(2));
  const auto triangles = s.triangles;
  EXPECT_EQ(fix_degenerate_triangles(s, 2 * weld_tolerance(s)), 0u);
  EXPECT_EQ(s.triangles, triangles);
  EXPECT_EQ(s.removed_count, 0u);
}

TEST(FixerTest, ALiveCollapsedTriangleIsRemovedWhateverItsEdges) {
  MeshStructure s = built(mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 0}}, {{0, 1, 2}, {1, 3, 2}}));
  // Re-point a corner of triangle 1 so that it uses vertex 2 twice.
  unlink_triangle(s, 1);
  s.triangles[1] = {2, 3, 2};
  link_triangle(s, 1);
  EXPECT_EQ(fix_degenerate_triangles(s, 1e-9), 1u);
  EXPECT_TRUE(is_removed(s, 1));
  EXPECT_FALSE(is_removed(s, 0));
}

// A flat triangle along the x-axis with its corners at x = 0, x1 and 1.
MeshStructure flat_triangle(double x1) { return built(mesh_of({{0, 0, 0}, {x1, 0, 0}, {1, 0, 0}}, {{0, 1, 2}})); }

TEST(FixerTest, AnEdgeAsLongAsTheToleranceIsShort) {
  struct Case {
    const char* name;
    double tolerance;
    bool merged;
  };
  const Case cases[] = {
      {"edge 0.25, tolerance 0.25: short edge", 0.25, true},
      {"edge 0.25, tolerance 0.2499: a cap", 0.2499, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = flat_triangle(0.25);
    EXPECT_EQ(fix_degenerate_triangles(s, c.tolerance), 1u);
    EXPECT_EQ(s.welded[1].merged, c.merged);
    EXPECT_TRUE(is_removed(s, 0)) << "a merge removes the triangle on the edge, a cap is removed";
  }
}

TEST(FixerTest, TiesGoToTheLowerEdgeAndTheEdgesStart) {
  // Corners at x = 0, 0.5, 1: edges 0 and 1 are equally short.
  MeshStructure s = flat_triangle(0.5);
  EXPECT_EQ(fix_degenerate_triangles(s, 0.5), 1u);
  EXPECT_FALSE(s.welded[0].merged);
  EXPECT_TRUE(s.welded[1].merged) << "edge 0's end is merged into its start";
  EXPECT_FALSE(s.welded[2].merged);

  // With vertex 1 on more triangles, it is kept and 0 goes.
  MeshStructure busier =
      built(mesh_of({{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {1.5, 1, 0}}, {{0, 1, 2}, {1, 4, 3}}));
  EXPECT_EQ(fix_degenerate_triangles(busier, 0.5), 1u);
  EXPECT_TRUE(busier.welded[0].merged);
  EXPECT_FALSE(busier.welded[1].merged);
}

// The needle (K, R, Z) along the x-axis with the short edge K-R, K also on
// (K, 4, 5), and R on a neighbour (R, X, Y) whose far edge X-Y lies at x.
MeshStructure needle_with_neighbour(double x) {
  return built(mesh_of({{0, 0, 0}, {0.1, 0, 0}, {1, 0, 0}, {x, 1, 0}, {x, -1, 0}, {-1, 0, 0}, {-1, -1, 0}},
                       {{0, 1, 2}, {1, 3, 4}, {0, 5, 6}}));
}

TEST(FixerTest, AMergeThatFlipsASoundNeighbourIsRefused) {
  struct Case {
    const char* name;
    double far_edge_x;
    std::uint64_t repairs;
  };
  const Case cases[] = {
      {"K beyond the neighbour's far edge: it would flip", 0.05, 0},
      {"K on the far edge: degenerate after the move, no block", 0.0, 1},
      {"K before the far edge: the neighbour keeps its facing", -0.05, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = needle_with_neighbour(c.far_edge_x);
    EXPECT_EQ(fix_degenerate_triangles(s, 0.1), c.repairs);
    EXPECT_EQ(s.welded[1].merged, c.repairs == 1);
    EXPECT_EQ(is_removed(s, 0), c.repairs == 1) << "a refused merge leaves the candidate";
  }
}

TEST(FixerTest, MergeVerticesRefusesEqualOrMergedVertices) {
  MeshStructure s = needle_with_neighbour(-0.05);
  EXPECT_FALSE(merge_vertices(s, 1, 1));
  EXPECT_TRUE(merge_vertices(s, 0, 1));
  EXPECT_FALSE(merge_vertices(s, 0, 1));
  EXPECT_FALSE(merge_vertices(s, 1, 2));
}

TEST(FixerTest, ACapOnAnOpenBoundaryIsOnlyRemoved) {
  MeshStructure s = flat_triangle(0.4);
  EXPECT_EQ(fix_degenerate_triangles(s, 0.01), 1u);
  EXPECT_EQ(live_count(s), 0u);
  EXPECT_EQ(s.triangles.size(), 1u);
}

TEST(FixerTest, ACapSplitsItsNeighbourAtTheApex) {
  // The cap (A, B, M) with M halfway along its longest edge A-B, and the
  // neighbour (B, A, N) below that edge.
  MeshStructure s = built(mesh_of({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, -1, 0}}, {{0, 1, 2}, {1, 0, 3}}));
  const Point3 facing = fixtures::area_normal(s, 1);
  EXPECT_EQ(fix_degenerate_triangles(s, 0.01), 1u);
  EXPECT_EQ(live_welded_triangles(s), (std::vector<TriangleIndices>{{1, 2, 3}, {2, 0, 3}}));
  for (std::uint32_t t : {2u, 3u}) EXPECT_GT(dot(fixtures::area_normal(s, t), facing), 0);
}

TEST(FixerTest, ACandidateRemovedEarlierIsSkippedAndNewTrianglesAreNotVisited) {
  // Two caps on one edge A-B: repairing the first splits the second at the
  // first's apex into two flat triangles, which are not examined.
  MeshStructure s = built(mesh_of({{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0.5, 0, 0}}, {{0, 1, 2}, {1, 0, 3}}));
  EXPECT_EQ(find_degenerate_triangles(s), (Ids{0, 1}));
  EXPECT_EQ(fix_degenerate_triangles(s, 0.1), 1u);
  EXPECT_TRUE(is_removed(s, 1));
  EXPECT_EQ(live_count(s), 2u);
  EXPECT_EQ(find_degenerate_triangles(s), (Ids{2, 3}));
}

TEST(FixerTest, ClosedMeshesStayClosed) {
  const Point3 mid_top_edge{0.5, 1, 1};
  struct Case {
    const char* name;
    Mesh mesh;
    std::uint64_t triangles_after;
  };
  const double t = weld_tolerance(built(fixtures::grid_box(1)));
  const Case cases[] = {
      {"a cap on the top edge C-D splits the side face",
       cube_with_top({mid_top_edge}, {{kA, kB, kC}, {kA, kC, kExtra}, {kA, kExtra, kD}, {kExtra, kC, kD}}), 14},
      {"a needle with an edge of 1.5 t at C is merged away",
       cube_with_top({{1 - 1.5 * t, 1, 1}}, {{kA, kB, kC}, {kA, kC, kExtra}, {kA, kExtra, kD}, {kExtra, kC, kD}}), 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::expect_closed(c.mesh);
    MeshStructure s = built(c.mesh);
    ASSERT_EQ(find_degenerate_triangles(s).size(), 1u);
    EXPECT_EQ(fix_degenerate_triangles(s, 2 * weld_tolerance(s)), 1u);
    EXPECT_TRUE(find_degenerate_triangles(s).empty());
    const Mesh out = structure_to_mesh(s);
    EXPECT_EQ(out.triangles.size(), c.triangles_after);
    fixtures::expect_closed(out);
    EXPECT_NEAR(fixtures::signed_volume(out), 1.0, 1e-12);
  }
}

}  // namespace
}  // namespace tessel
