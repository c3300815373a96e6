// Unfolding slivers: a flat triangle folded back over its neighbour across
// their shared edge is flipped away, leaving a closed mesh with no
// self-intersection and its volume; a sound mesh is not touched.
#include <gtest/gtest.h>

#include "boolean_fixtures.h"
#include "classifier/classify_report.h"
#include "fixer/sliver_folds.h"
#include "mesh_checks.h"
#include "structure/mesh_structure.h"

namespace tessel {
namespace {

// The unit cube with its bottom face (corners 0 (0,0), 1 (1,0), 2 (0,1),
// 3 (1,1) of the box fixture, all facing down) cut at d = (0.5, 0.49, 0),
// just below the diagonal 0-3. Sound: d joined to 0, 1, 2 and 3. Folded:
// the triangles (0, d, 1) and (d, 3, 1) below the diagonal replaced by
// (0, 3, 1) and the sliver (3, 0, d), which faces up over it.
Mesh cube_with_bottom_cut(bool folded) {
  Mesh mesh = testing::box_mesh({0, 0, 0}, {1, 1, 1});
  mesh.triangles.erase(mesh.triangles.begin(), mesh.triangles.begin() + 2);
  const std::uint32_t d = 8;
  mesh.positions.push_back({0.5, 0.49, 0});
  mesh.triangles.push_back({0, 2, d});
  mesh.triangles.push_back({2, 3, d});
  if (folded) {
    mesh.triangles.push_back({0, 3, 1});
    mesh.triangles.push_back({3, 0, d});
  } else {
    mesh.triangles.push_back({0, d, 1});
    mesh.triangles.push_back({d, 3, 1});
  }
  return mesh;
}

struct Unfolded {
  std::uint64_t flips = 0;
  ClassifyReport report;
  double volume = 0;
};

Unfolded unfold(const Mesh& mesh) {
  Result<MeshStructure> s = build_structure(mesh);
  EXPECT_TRUE(s);
  Unfolded unfolded;
  unfolded.flips = unfold_slivers(*s, 16 * weld_tolerance(*s), 4);
  const Mesh out = take_mesh(std::move(*s));
  unfolded.volume = testing::mesh_volume(out);
  unfolded.report = classify_mesh(*build_structure(out), true);
  return unfolded;
}

TEST(SliverFoldsTest, TheFoldedSliverIsFlippedAway) {
  {
    const Result<MeshStructure> s = build_structure(cube_with_bottom_cut(true));
    ASSERT_TRUE(s);
    EXPECT_GT(classify_mesh(*s, true).selfIntersectionCount, 0);
  }
  const Unfolded unfolded = unfold(cube_with_bottom_cut(true));
  EXPECT_EQ(unfolded.flips, 1u);
  EXPECT_EQ(unfolded.report.watertightClass, WatertightClass::ManifoldWatertight);
  EXPECT_EQ(unfolded.report.selfIntersectionCount, 0);
  EXPECT_NEAR(unfolded.volume, 1, 1e-12);
}

TEST(SliverFoldsTest, SoundMeshesAreLeftAlone) {
  for (const Mesh& mesh : {cube_with_bottom_cut(false), testing::uv_sphere_mesh({0, 0, 0}, 1, 64, 32),
                           testing::cone_mesh(1, 0, 40, 24)}) {
    const Unfolded unfolded = unfold(mesh);
    EXPECT_EQ(unfolded.flips, 0u);
    EXPECT_NEAR(unfolded.volume, testing::mesh_volume(mesh), 1e-12);
  }
}

}  // namespace
}  // namespace tessel
