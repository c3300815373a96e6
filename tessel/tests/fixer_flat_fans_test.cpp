// Opening flat fans at pinched vertices: a crack along a straight cut
// closed by a cone of flat triangles to a far vertex of the same line
// pinches that vertex; the fan is removed, close_cracks fills its outline,
// and the mesh comes out manifold-watertight with its volume. A closed
// mesh, and one pinched by fans of real area, are left alone.
#include <gtest/gtest.h>

#include <vector>

#include "boolean_fixtures.h"
#include "classifier/classify_report.h"
#include "fixer/crack_closing.h"
#include "fixer/flat_fans.h"
#include "mesh_checks.h"
#include "structure/mesh_structure.h"

namespace tessel {
namespace {

// The unit cube whose bottom face is cut along y = 0.5 through the points
// a, b, c, d at x = 0.2, 0.4, 0.6, 0.8; b lies only on the upper half's
// side, so a crack a-b-c stays. `cone` closes it by flat triangles to the
// line's end r = (1, 0.5, 0); else one flat triangle closes it.
Mesh cube_with_crack_closed(bool cone) {
  Mesh mesh = testing::box_mesh({0, 0, 0}, {1, 1, 1});
  mesh.triangles.erase(mesh.triangles.begin(), mesh.triangles.begin() + 2);  // the bottom face
  const std::uint32_t base = static_cast<std::uint32_t>(mesh.positions.size());
  const std::uint32_t a = base, b = base + 1, c = base + 2, d = base + 3, l = base + 4, r = base + 5;
  for (double x : {0.2, 0.4, 0.6, 0.8, 0.0, 1.0}) mesh.positions.push_back({x, 0.5, 0});
  // Box corners: 0 (0,0,0), 1 (1,0,0), 2 (0,1,0), 3 (1,1,0); each half is a
  // fan from a corner off the line, listed counter-clockwise from above and
  // turned to face down.
  const auto fan = [&mesh](std::uint32_t apex, const std::vector<std::uint32_t>& ring) {
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) mesh.triangles.push_back({apex, ring[i + 1], ring[i]});
  };
  fan(0, {1, r, d, c, a, l});
  fan(2, {l, a, b, c, d, r, 3});
  if (cone) {
    mesh.triangles.push_back({a, b, r});
    mesh.triangles.push_back({b, c, r});
    mesh.triangles.push_back({c, a, r});
  } else {
    mesh.triangles.push_back({a, b, c});
  }
  return mesh;
}

struct Repaired {
  std::uint64_t removed = 0;
  ClassifyReport report;
  double volume = 0;
};

Repaired repair(const Mesh& mesh) {
  Result<MeshStructure> s = build_structure(mesh);
  EXPECT_TRUE(s);
  Repaired repaired;
  const double width = 4 * weld_tolerance(*s);
  repaired.removed = remove_flat_fans(*s, width);
  close_cracks(*s, width);
  const Mesh out = take_mesh(std::move(*s));
  repaired.volume = testing::mesh_volume(out);
  repaired.report = classify_mesh(*build_structure(out), true);
  return repaired;
}

TEST(FlatFansTest, TheCrackClosedByOneFlatTriangleIsSound) {
  const Repaired repaired = repair(cube_with_crack_closed(false));
  EXPECT_EQ(repaired.removed, 0u);
  EXPECT_EQ(repaired.report.watertightClass, WatertightClass::ManifoldWatertight);
  EXPECT_NEAR(repaired.volume, 1, 1e-12);
}

TEST(FlatFansTest, AFlatConeAtAPinchedVertexIsReplacedByTheCrackFill) {
  {
    Result<MeshStructure> s = build_structure(cube_with_crack_closed(true));
    ASSERT_TRUE(s);
    EXPECT_EQ(classify_mesh(*s, false).nonManifoldVertexCount, 1u);
  }
  const Repaired repaired = repair(cube_with_crack_closed(true));
  EXPECT_EQ(repaired.removed, 3u);
  EXPECT_EQ(repaired.report.watertightClass, WatertightClass::ManifoldWatertight);
  EXPECT_EQ(repaired.report.nonManifoldVertexCount, 0u);
  EXPECT_EQ(repaired.report.boundaryEdgeCount, 0u);
  EXPECT_NEAR(repaired.volume, 1, 1e-12);
}

TEST(FlatFansTest, TwoBoxesMeetingAtACornerKeepBothFans) {
  // Pinched by two solid corners: neither fan is flat, nothing is removed.
  Mesh mesh = testing::box_mesh({0, 0, 0}, {1, 1, 1});
  const Mesh other = testing::box_mesh({1, 1, 1}, {2, 2, 2});
  const auto base = static_cast<std::uint32_t>(mesh.positions.size());
  mesh.positions.insert(mesh.positions.end(), other.positions.begin(), other.positions.end());
  for (const TriangleIndices& t : other.triangles) mesh.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
  const Repaired repaired = repair(mesh);
  EXPECT_EQ(repaired.removed, 0u);
  EXPECT_EQ(repaired.report.nonManifoldVertexCount, 1u);
  EXPECT_NEAR(repaired.volume, 2, 1e-12);
}

}  // namespace
}  // namespace tessel
