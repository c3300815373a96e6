// The T-junction repair: a crack where one side has a vertex inside the
// other side's edge is split shut; vertices that do not lie inside an open
// edge, or that no edge running against it brings there, are left alone.
#include <gtest/gtest.h>

#include "boolean_fixtures.h"
#include "fixer/t_junction_repair.h"
#include "simplifier_fixtures.h"
#include "structure/edge_map.h"

namespace tessel {
namespace {

using fixtures::built;
using fixtures::live_count;
using fixtures::mesh_of;

std::size_t boundary_edges(const MeshStructure& s) {
  const EdgeMap edges = build_edge_map(s);
  std::size_t open = 0;
  for (const auto& on : edges.lists) open += on.size() == 1 ? 1 : 0;
  return open;
}

// Left: the unit square as two triangles, its right edge from (1, 0) to
// (1, 1) whole. Right: the square [1, 2] x [0, 1] as three triangles that
// meet the seam at `middle` as well, all facing +z.
Mesh seam_with_vertex(Point3 middle) {
  return mesh_of({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, middle},
                 {{0, 1, 2}, {0, 2, 3}, {4, 5, 8}, {5, 6, 8}, {8, 6, 7}});
}

TEST(FixerTJunctionTest, AVertexInsideTheOtherSidesEdgeSplitsIt) {
  MeshStructure s = built(seam_with_vertex({1, 0.4, 0}));
  ASSERT_EQ(boundary_edges(s), 9u);  // the outer rim of 6 and the seam's 1 + 2
  EXPECT_EQ(close_t_junctions(s, 1e-9, 8), 1u);
  EXPECT_TRUE(is_removed(s, 0));
  EXPECT_EQ(live_count(s), 6u);
  EXPECT_EQ(boundary_edges(s), 6u);  // only the outer rim is left open
  // The two triangles that replace triangle 0 keep its facing.
  for (std::uint32_t t = 5; t < s.triangles.size(); ++t) {
    const TriangleIndices& c = s.triangles[t];
    EXPECT_GT(cross(s.positions[c[1]] - s.positions[c[0]], s.positions[c[2]] - s.positions[c[0]]).z, 0);
  }
  EXPECT_EQ(close_t_junctions(s, 1e-9, 8), 0u);
}

TEST(FixerTJunctionTest, OnlyVerticesInsideTheEdgeWithinTheToleranceCount) {
  struct Case {
    const char* name;
    Point3 middle;
    double tolerance;
    std::uint64_t split;
  };
  const Case cases[] = {
      {"on the edge", {1, 0.4, 0}, 1e-4, 1},
      {"off the line within the tolerance", {1 + 5e-5, 0.4, 0}, 1e-4, 1},
      {"off the line beyond the tolerance", {1 + 2e-4, 0.4, 0}, 1e-4, 0},
      {"within the tolerance of an end", {1, 5e-5, 0}, 1e-4, 0},
      {"beyond the tolerance from an end", {1, 2e-4, 0}, 1e-4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = built(seam_with_vertex(c.middle));
    EXPECT_EQ(close_t_junctions(s, c.tolerance, 8), c.split);
  }
}

TEST(FixerTJunctionTest, AVertexBroughtByAnEdgeRunningTheSameWayIsNoCrack) {
  // Triangle 0 runs its bottom edge along +x from (0, 0) to (2, 0). Below
  // it, a triangle has an edge on that line between x = 1 and x = 1.5:
  // running along -x it is the other side of a crack and splits the edge at
  // both its ends; running along +x it folds back onto triangle 0 instead.
  const std::vector<Point3> positions = {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1.5, 0, 0}, {1.2, -1, 0}};
  MeshStructure against = built(mesh_of(positions, {{0, 1, 2}, {4, 3, 5}}));
  EXPECT_EQ(close_t_junctions(against, 1e-9, 8), 1u);
  EXPECT_EQ(live_count(against), 4u);
  MeshStructure along = built(mesh_of(positions, {{0, 1, 2}, {3, 4, 5}}));
  EXPECT_EQ(close_t_junctions(along, 1e-9, 8), 0u);
  EXPECT_EQ(live_count(along), 2u);
}

// Two unit cubes touching along the edge x = y = 1; the first cube's face
// x = 1 also meets that edge at (1, 1, 0.7), where a cut beside the edge
// split it. The edge keeps the three other faces' triangles, so the split
// face's two short edges were the only open ones and no triangle on the
// long edge counted as open: the crack stayed. Its partner is the first
// cube's face y = 1, the first face met turning about the edge into that
// cube from it, and it is split there.
TEST(FixerTJunctionTest, ASplitFaceOnAnEdgeOfTwoTouchingSolidsIsMatched) {
  Mesh mesh = testing::box_mesh({0, 0, 0}, {1, 1, 1});
  mesh.positions.push_back({1, 1, 0.7});
  std::erase(mesh.triangles, TriangleIndices{1, 3, 5});
  std::erase(mesh.triangles, TriangleIndices{3, 7, 5});
  for (const TriangleIndices& t : {TriangleIndices{1, 3, 8}, {1, 8, 5}, {8, 7, 5}}) mesh.triangles.push_back(t);
  const Mesh other = testing::box_mesh({1, 1, 0}, {2, 2, 1});
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  for (const Point3& p : other.positions) mesh.positions.push_back(p);
  for (const TriangleIndices& t : other.triangles) mesh.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
  MeshStructure s = built(mesh);
  ASSERT_EQ(boundary_edges(s), 2u);
  EXPECT_EQ(close_t_junctions(s, 1e-9, 8), 1u);
  EXPECT_EQ(boundary_edges(s), 0u);
  EXPECT_EQ(live_count(s), 26u);  // one of the 25 split in two
  EXPECT_EQ(close_t_junctions(s, 1e-9, 8), 0u);
}

TEST(FixerTJunctionTest, AClosedMeshIsLeftAsItIs) {
  MeshStructure s = built(fixtures::grid_box(3));
  const auto triangles = s.triangles;
  EXPECT_EQ(close_t_junctions(s, 1e-6, 8), 0u);
  EXPECT_EQ(s.triangles, triangles);
}

}  // namespace
}  // namespace tessel
