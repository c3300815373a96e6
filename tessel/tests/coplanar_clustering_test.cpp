// Planar clusters of one mesh, their matching across two meshes and the
// extension of matched clusters: the unit-cube tolerances and keys, the
// canonical normal, box restriction, the 45-degree plane whose normal
// components tie, and which triangles the matching and extension collect.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "boolean_fixtures.h"
#include "coplanar_clustering/cluster_matching.h"
#include "coplanar_fixtures.h"

namespace tessel {
namespace {

using testing::box_mesh;
using testing::unit_cube_at;

TEST(CoplanarClusteringTest, UnitCubeTolerancesAndKeys) {
  const Mesh cube = unit_cube_at({0, 0, 0});
  const ClusterTolerances t = mesh_cluster_tolerances(cube, {});
  EXPECT_DOUBLE_EQ(t.plane_tolerance, 2.8284271247461906e-05);
  EXPECT_DOUBLE_EQ(t.offset_margin, 0.0034641016151377543);
  EXPECT_DOUBLE_EQ(t.normal_cell, 0.00799999966666667);
  EXPECT_DOUBLE_EQ(t.offset_cell, 0.027712812921102035);
  EXPECT_EQ(t.cos_angle, 0.9999995000000417);
  EXPECT_EQ(plane_cell_key({0, 0, 1}, -1, t).cells, (std::array<std::int64_t, 4>{0, 0, 125, -37}));
  const std::vector<PlaneCellKey> keys = candidate_keys({0, 0, 1}, -1, t);
  ASSERT_EQ(keys.size(), 32u);
  EXPECT_EQ(keys.front().cells, (std::array<std::int64_t, 4>{0, 0, 125, -37}));
  EXPECT_EQ(keys[1].cells, (std::array<std::int64_t, 4>{0, 0, 125, -36}));
  EXPECT_EQ(keys[15].cells, (std::array<std::int64_t, 4>{-1, -1, 124, -36}));
  // Then the same plane turned over: normal (0, 0, -1), offset 1.
  EXPECT_EQ(keys[16].cells, (std::array<std::int64_t, 4>{0, 0, -126, 36}));
  EXPECT_EQ(mesh_cluster_tolerances(Mesh{}, {}).plane_tolerance, 5.000000000000001e-15);
}

TEST(CoplanarClusteringTest, CanonicalNormalsAndDegenerateTriangles) {
  const std::optional<ClusterTriangle> a = make_cluster_triangle({0, 0, 0}, {0, 0, 1}, {1, 1, 0});
  ASSERT_TRUE(a);
  EXPECT_NEAR(a->normal.x, 1 / std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(a->normal.y, -1 / std::sqrt(2.0), 1e-15);
  const std::optional<ClusterTriangle> b = make_cluster_triangle({0, 0, 0}, {1, 1, 0}, {0, 0, 1});
  ASSERT_TRUE(b);
  EXPECT_EQ(a->normal, b->normal);
  EXPECT_FALSE(make_cluster_triangle({0, 0, 0}, {1, 0, 0}, {1, 0, 0}));
  EXPECT_FALSE(make_cluster_triangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
}

TEST(CoplanarClusteringTest, CubeFacesAndBoxRestriction) {
  const Mesh cube = unit_cube_at({0, 0, 0});
  const std::vector<PlanarCluster> all = cluster_mesh_planes(cube, {});
  ASSERT_EQ(all.size(), 6u);
  for (const PlanarCluster& c : all) EXPECT_EQ(c.triangles.size(), 2u);
  EXPECT_EQ(all[0].triangles, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(all[1].triangles, (std::vector<std::uint32_t>{2, 3}));

  // Only the top face's triangles touch the box that rests on the cube.
  ClusteringOptions above;
  above.box = Aabb{{0.2, 0.2, 1}, {0.8, 0.8, 1.5}};
  const std::vector<PlanarCluster> top = cluster_mesh_planes(cube, above);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].triangles, (std::vector<std::uint32_t>{2, 3}));
  above.box = Aabb{{0.2, 0.2, 1.1}, {0.8, 0.8, 1.5}};
  EXPECT_TRUE(cluster_mesh_planes(cube, above).empty());
}

TEST(CoplanarClusteringTest, TwoTopsOfAUShapeAndOppositeWindingsShareACluster) {
  Mesh mesh;
  mesh.positions = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {3, 0, 1}, {4, 0, 1}, {4, 1, 1}};
  mesh.triangles = {{0, 1, 2}, {3, 5, 4}};
  const std::vector<PlanarCluster> clusters = cluster_mesh_planes(mesh, {});
  ASSERT_EQ(clusters.size(), 1u);
  EXPECT_EQ(clusters[0].members[0].normal, clusters[0].members[1].normal);
}

// The roof's left slope is built by cosine and sine; its triangles'
// normals come out with x or z the larger by rounding, so their canonical
// normals point both ways. They still form one cluster.
TEST(CoplanarClusteringTest, FortyFiveDegreeSlopeFallsIntoOneCluster) {
  const Mesh roof = testing::roof_mesh(12, 8);
  std::vector<std::uint32_t> slope;
  for (std::uint32_t t = 0; t < roof.triangles.size(); ++t) {
    bool on = true;
    for (const std::uint32_t i : roof.triangles[t])
      on = on && std::fabs(roof.positions[i].x - roof.positions[i].z) < 1e-12;
    if (on) slope.push_back(t);
  }
  ASSERT_EQ(slope.size(), 2u * 12 * 8);
  std::size_t flipped = 0;
  for (const std::uint32_t t : slope) {
    const TriangleIndices& v = roof.triangles[t];
    flipped += make_cluster_triangle(roof.positions[v[0]], roof.positions[v[1]], roof.positions[v[2]])->normal.x > 0;
  }
  ASSERT_GT(flipped, 0u);
  ASSERT_LT(flipped, slope.size());
  const std::vector<PlanarCluster> clusters = cluster_mesh_planes(roof, {});
  std::size_t holding = 0;
  for (const PlanarCluster& c : clusters) {
    if (std::find(c.triangles.begin(), c.triangles.end(), slope[0]) == c.triangles.end()) continue;
    ++holding;
    EXPECT_EQ(c.triangles, slope);
  }
  EXPECT_EQ(holding, 1u);
}

TEST(CoplanarClusteringTest, MatchingOfTouchingFacesAndWidening) {
  const Mesh a = box_mesh({0, 0, 0}, {2, 2, 1});
  const Mesh b = box_mesh({0.5, 0.5, 1}, {1.5, 1.5, 2});
  const std::vector<MatchedCluster> m = cluster_coplanar(cluster_mesh_planes(a, {}), cluster_mesh_planes(b, {}), {});
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].first_triangles, (std::vector<std::uint32_t>{2, 3}));   // a's top
  EXPECT_EQ(m[0].second_triangles, (std::vector<std::uint32_t>{0, 1}));  // b's bottom
  EXPECT_EQ(m[0].normal, (Point3{0, 0, 1}));
  EXPECT_EQ(m[0].offset, -1);
  EXPECT_TRUE(cluster_coplanar({}, cluster_mesh_planes(b, {}), {}).empty());
  EXPECT_TRUE(cluster_coplanar(cluster_mesh_planes(a, {}), cluster_mesh_planes(box_mesh({5, 5, 5}, {6, 6, 6}), {}), {})
                  .empty());
}

TEST(CoplanarClusteringTest, ExtensionTakesTheFaceBeyondTheBox) {
  // A long plate whose top face reaches far beyond a box over one end.
  Mesh plate = testing::grid_box_mesh({0, 0, 0}, {10, 1, 1}, 10);
  const Mesh b = box_mesh({0.2, 0.2, 1}, {0.8, 0.8, 2});
  ClusteringOptions near;
  near.box = Aabb{{0.2, 0.2, 1}, {0.8, 0.8, 1}};
  std::vector<MatchedCluster> m = cluster_coplanar(cluster_mesh_planes(plate, near), cluster_mesh_planes(b, near), {});
  ASSERT_EQ(m.size(), 1u);
  const std::size_t before = m[0].first_triangles.size();
  extend_matched_clusters(plate, *near.box, m, 0, {});
  // The top face has 200 triangles; the ones near the box were clustered.
  std::vector<std::uint32_t> all = m[0].first_triangles;
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(all.size(), 200u);
  EXPECT_GT(all.size(), before);
  EXPECT_EQ(m[0].second_triangles.size(), 2u);
  // Side 1 appends to the other list only.
  extend_matched_clusters(plate, *near.box, m, 1, {});
  EXPECT_EQ(m[0].first_triangles.size(), 200u);
  EXPECT_GT(m[0].second_triangles.size(), 2u);
}

// One triangle around the point p, in the plane through p whose normal is
// (0, 0, 1) tilted about the x axis by the angle.
Mesh tilted_triangle(Point3 p, double size, double angle) {
  const Point3 v{0, std::cos(angle), std::sin(angle)};
  Mesh mesh;
  mesh.positions = {p + Point3{-size, 0, 0}, p + Point3{size, 0, 0}, p + v * size};
  mesh.triangles = {{0, 1, 2}};
  return mesh;
}

// The search for a possible pair against the matching itself: it must say
// yes exactly when some clusters of the records share a plane, also for
// planes far from the origin, whose offsets differ by far more than the
// plane tolerance while their triangles still pair.
TEST(CoplanarClusteringTest, RecordsMayPairAgreesWithTheMatching) {
  const Point3 far{1000, 1000, 1000};
  struct Case {
    const char* name;
    Mesh a;
    Mesh b;
    bool shares;
  };
  const Case cases[] = {
      {"touching boxes", box_mesh({0, 0, 0}, {2, 2, 1}), box_mesh({0.5, 0.5, 1}, {1.5, 1.5, 2}), true},
      {"overlapping cubes", unit_cube_at({0, 0, 0}), unit_cube_at({0.5, 0.5, 0.5}), false},
      {"cube lifted within the tolerance", unit_cube_at({0, 0, 0}), unit_cube_at({0.3, 0.3, 1 + 1e-5}), true},
      {"cube lifted beyond the tolerance", unit_cube_at({0, 0, 0}), unit_cube_at({0.3, 0.3, 1 + 1e-4}), false},
      {"spheres", testing::uv_sphere_mesh({0, 0, 0}, 1, 40, 21), testing::uv_sphere_mesh({0.5, 0.25, 0.125}, 1, 40, 21),
       false},
      {"far plane tilted a little", tilted_triangle(far, 1, 0), tilted_triangle(far, 1, 1e-5), true},
      {"far plane tilted beyond the angle", tilted_triangle(far, 1, 0), tilted_triangle(far, 1, 2e-3), false},
      {"far plane turned over", tilted_triangle(far, 1, 0), tilted_triangle(far, 1, std::numbers::pi + 1e-5), true},
      {"no triangles", Mesh{}, unit_cube_at({0, 0, 0}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlaneRecords a = make_plane_records(c.a, {});
    const PlaneRecords b = make_plane_records(c.b, {});
    EXPECT_EQ(records_may_pair(a, b), c.shares);
    EXPECT_EQ(!cluster_coplanar(cluster_plane_records(a), cluster_plane_records(b), {}).empty(), c.shares);
  }
}

}  // namespace
}  // namespace tessel
