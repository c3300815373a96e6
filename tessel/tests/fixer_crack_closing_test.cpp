// The crack closing of a welded result: a sliver crack is filled, a folded
// pair and a fold sliver are removed, a sliver folded back inside a crack is
// taken in, a real hole of an open surface is left as it is, and a closed
// mesh is not touched.
#include <gtest/gtest.h>

#include "boolean_fixtures.h"
#include "classifier/classify_report.h"
#include "fixer/crack_closing.h"
#include "mesh_checks.h"
#include "structure/mesh_structure.h"

namespace tessel {
namespace {

// The unit cube with its bottom face (z = 0, corners 0, 1, 3, 2 of the box
// fixture) replaced by the given triangles over the extra positions.
Mesh cube_with_bottom(const std::vector<Point3>& extra, const std::vector<TriangleIndices>& bottom) {
  Mesh mesh = testing::box_mesh({0, 0, 0}, {1, 1, 1});
  mesh.triangles.erase(mesh.triangles.begin(), mesh.triangles.begin() + 2);  // {0, 2, 1}, {1, 2, 3}
  for (const Point3& p : extra) mesh.positions.push_back(p);
  for (const TriangleIndices& t : bottom) mesh.triangles.push_back(t);
  return mesh;
}

struct Closed {
  CrackRepairs repairs;
  ClassifyReport report;
  double volume = 0;
};

// close_cracks at four weld tolerances, as the boolean clean-up runs it,
// then the classification of the mesh copied out, self-intersections
// included.
Closed close(const Mesh& mesh) {
  Result<MeshStructure> s = build_structure(mesh);
  EXPECT_TRUE(s);
  Closed closed;
  closed.repairs = close_cracks(*s, 4 * weld_tolerance(*s));
  const Mesh out = take_mesh(std::move(*s));
  closed.volume = testing::mesh_volume(out);
  closed.report = classify_mesh(*build_structure(out), true);
  return closed;
}

TEST(CrackClosingTest, ClosedMeshIsLeftAlone) {
  const Closed closed = close(testing::uv_sphere_mesh({0, 0, 0}, 1, 24, 12));
  EXPECT_FALSE(closed.repairs.any());
  EXPECT_EQ(closed.report.boundaryEdgeCount, 0u);
}

TEST(CrackClosingTest, SliverCrackIsFilled) {
  // The bottom's second half (0, 3, 2) split at a point 3e-6 off its
  // diagonal 0-3 (about two weld tolerances), so a sliver crack of three
  // edges stays between the two halves.
  const Point3 m{0.5 - 2.1e-6, 0.5 + 2.1e-6, 0};
  const Closed closed = close(cube_with_bottom({m}, {{0, 3, 1}, {8, 0, 2}, {2, 3, 8}}));
  EXPECT_EQ(closed.repairs.filled_cracks, 1u);
  EXPECT_EQ(closed.repairs.fill_triangles, 1u);
  EXPECT_EQ(closed.report.boundaryEdgeCount, 0u);
  EXPECT_EQ(closed.report.nonManifoldEdgeCount, 0u);
  EXPECT_NEAR(closed.volume, 1, 1e-9);
}

TEST(CrackClosingTest, LongerCrackIsFilledByEars) {
  // The second half split at three points along its diagonal, each about
  // two weld tolerances off it: a crack of five edges.
  const double off = 2.1e-6;
  const std::vector<Point3> along{{0.25 - off, 0.25 + off, 0}, {0.5 - off, 0.5 + off, 0}, {0.75 - off, 0.75 + off, 0}};
  const Closed closed = close(cube_with_bottom(along, {{0, 3, 1}, {8, 0, 2}, {2, 9, 8}, {2, 10, 9}, {2, 3, 10}}));
  EXPECT_EQ(closed.repairs.filled_cracks, 1u);
  EXPECT_EQ(closed.repairs.fill_triangles, 3u);
  EXPECT_EQ(closed.report.boundaryEdgeCount, 0u);
  EXPECT_EQ(closed.report.nonManifoldEdgeCount, 0u);
  EXPECT_NEAR(closed.volume, 1, 1e-9);
}

TEST(CrackClosingTest, FoldedPairIsRemoved) {
  Mesh mesh = testing::box_mesh({0, 0, 0}, {1, 1, 1});
  mesh.triangles.push_back({0, 2, 1});
  mesh.triangles.push_back({0, 1, 2});
  const Closed closed = close(mesh);
  EXPECT_EQ(closed.repairs.folded_pairs, 1u);
  EXPECT_EQ(closed.report.triangleCount, 12u);
  EXPECT_EQ(closed.report.nonManifoldEdgeCount, 0u);
  EXPECT_EQ(closed.report.boundaryEdgeCount, 0u);
}

TEST(CrackClosingTest, FoldSliverOnAnEdgeIsRemoved) {
  // A flat triangle over the bottom's diagonal 0-3, its apex 1e-6 off it:
  // the diagonal carries three triangles, and the sliver's two other edges
  // are open.
  const Closed closed = close(cube_with_bottom({{0.5 + 1e-6, 0.5, 0}}, {{0, 3, 1}, {0, 2, 3}, {0, 8, 3}}));
  EXPECT_EQ(closed.repairs.fold_slivers, 1u);
  EXPECT_EQ(closed.report.triangleCount, 12u);
  EXPECT_EQ(closed.report.boundaryEdgeCount, 0u);
  EXPECT_EQ(closed.report.nonManifoldEdgeCount, 0u);
}

TEST(CrackClosingTest, SliverFoldedBackInsideACrackIsTakenIn) {
  // The bottom's lower half (0, 3, 1) keeps the diagonal 0-3; the sliver
  // (3, 0, a) hangs 2.8e-6 beyond it, and the upper half ends at d, 1e-6 on
  // the lower half's side near corner 3: the crack 0, a, 3, d holds both of
  // the sliver's open edges. Its diagonal 0-3 is taken, so ears alone would
  // lay two triangles back over the sliver.
  const Point3 a{1e-6, 9e-6, 0}, d{1 - 3e-6, 1 - 1.6e-6, 0};
  const Closed closed = close(cube_with_bottom({a, d}, {{0, 3, 1}, {3, 0, 8}, {0, 2, 9}, {9, 2, 3}}));
  EXPECT_EQ(closed.repairs.taken_slivers, 1u);
  EXPECT_EQ(closed.repairs.fill_triangles, 1u);
  EXPECT_EQ(closed.report.boundaryEdgeCount, 0u);
  EXPECT_EQ(closed.report.nonManifoldEdgeCount, 0u);
  EXPECT_EQ(closed.report.selfIntersectionCount, 0);
}

TEST(CrackClosingTest, HoleOfAnOpenSurfaceStaysOpen) {
  const Closed closed = close(cube_with_bottom({}, {{0, 3, 1}}));
  EXPECT_FALSE(closed.repairs.any());
  EXPECT_EQ(closed.report.boundaryEdgeCount, 3u);
}

}  // namespace
}  // namespace tessel
