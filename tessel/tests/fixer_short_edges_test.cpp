// Merging short edges: a vertex just beyond the weld tolerance of a cube's
// corner, on one of its edges, goes into the corner and the cube comes back
// whole; a longer edge stays.
#include <gtest/gtest.h>

#include <cmath>

#include "boolean_fixtures.h"
#include "classifier/classify_report.h"
#include "fixer/degenerate_repair.h"
#include "mesh_checks.h"
#include "structure/mesh_structure.h"

namespace tessel {
namespace {

// The unit cube with the point p = (x, 0, 0) on its edge from corner 0 to
// corner 1, both triangles on that edge split there.
Mesh cube_with_point_on_edge(double x) {
  Mesh mesh = testing::box_mesh({0, 0, 0}, {1, 1, 1});
  const std::uint32_t p = 8;
  mesh.positions.push_back({x, 0, 0});
  // {0, 2, 1} and {0, 1, 4} are the first and the fifth triangle.
  mesh.triangles.erase(mesh.triangles.begin() + 4);
  mesh.triangles.erase(mesh.triangles.begin());
  for (const TriangleIndices& t : {TriangleIndices{2, 1, p}, TriangleIndices{2, p, 0}, TriangleIndices{4, 0, p},
                                   TriangleIndices{4, p, 1}}) {
    mesh.triangles.push_back(t);
  }
  return mesh;
}

struct Merged {
  std::uint64_t merges = 0;
  ClassifyReport report;
  double volume = 0;
};

Merged merge(const Mesh& mesh) {
  Result<MeshStructure> s = build_structure(mesh);
  EXPECT_TRUE(s);
  Merged merged;
  merged.merges = merge_short_edges(*s, 2 * weld_tolerance(*s));
  const Mesh out = take_mesh(std::move(*s));
  merged.volume = testing::mesh_volume(out);
  merged.report = classify_mesh(*build_structure(out), true);
  return merged;
}

TEST(ShortEdgesTest, AVertexJustBeyondTheWeldToleranceGoesIntoItsNeighbour) {
  // The weld tolerance of the unit cube is a millionth of its diagonal.
  const Merged merged = merge(cube_with_point_on_edge(1.5 * 1e-6 * std::sqrt(3.0)));
  EXPECT_EQ(merged.merges, 1u);
  EXPECT_EQ(merged.report.triangleCount, 12u);
  EXPECT_EQ(merged.report.watertightClass, WatertightClass::ManifoldWatertight);
  EXPECT_NEAR(merged.volume, 1, 1e-12);
}

TEST(ShortEdgesTest, LongerEdgesStay) {
  const Merged merged = merge(cube_with_point_on_edge(0.25));
  EXPECT_EQ(merged.merges, 0u);
  EXPECT_EQ(merged.report.triangleCount, 14u);
  EXPECT_NEAR(merged.volume, 1, 1e-12);
}

}  // namespace
}  // namespace tessel
