// Coplanar attribute transfer: corner samples, the vertex snap, the
// containing triangle, the nearest edge, the fallback corner and the
// dominant corner's material.
#include "coplanar_attributes/coplanar_attributes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessel {
namespace {

// Two triangles of the square [0, 2] x [0, 2] at z = 0 with normals, uvs
// and two materials, seen through a frame of normal +z.
Mesh square() {
  Mesh mesh;
  mesh.positions = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
  mesh.materials = {Json{{"m", "a"}}, Json{{"m", "b"}}};
  mesh.vertex_materials = std::vector<std::uint32_t>{0, 1, 1, 0};
  mesh.normals = std::vector<Point3>{{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}};
  mesh.uvs = std::vector<Uv>{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return mesh;
}

TEST(CoplanarAttributesTest, GatherSamplesOnlyWithVertexMaterials) {
  Mesh mesh = square();
  const std::vector<std::uint32_t> ids{1};
  const auto samples = coplanar_attributes_gather(mesh, ids);
  ASSERT_EQ(samples.size(), 1u);
  EXPECT_EQ((*samples[0])[1].normal, (Point3{0, 1, 0}));
  EXPECT_EQ((*samples[0])[2].uv, (std::array<double, 2>{0, 1}));
  mesh.vertex_materials.reset();
  const auto bare = coplanar_attributes_gather(mesh, ids);
  EXPECT_FALSE((*bare[0])[0].normal);
  EXPECT_FALSE((*bare[0])[0].uv);
}

TEST(CoplanarAttributesTest, SnapInterpolateNearestEdgeAndFallback) {
  const Mesh mesh = square();
  const std::vector<Point3> corners(mesh.positions.begin(), mesh.positions.end());
  const ClusterFrame frame = build_cluster_frame({0, 0, 1}, {0, 0, 0}, corners);
  const std::vector<std::uint32_t> ids{0, 1};
  const std::vector<std::uint32_t> map{5, 6};
  const CoplanarAttributeIndex index = coplanar_attributes_index(mesh, ids, frame, map);
  ASSERT_EQ(index.triangles.size(), 2u);

  // Within the snap radius of vertex 2: that vertex's corner, whole.
  const Point2 at2 = frame.to_local({2, 2, 0});
  const Corner snapped = coplanar_attributes_apply(index, at2.x + 1e-6, at2.y);
  EXPECT_EQ(snapped.position, (Point3{2, 2, 0}));
  EXPECT_EQ(snapped.attributes->material, 6u);
  EXPECT_EQ(snapped.attributes->normal, (Point3{0, 1, 0}));

  // Inside triangle 0 near vertex 1: interpolated, material of the dominant corner.
  const Point2 inner = frame.to_local({1.8, 0.2, 0});
  const Corner c = coplanar_attributes_apply(index, inner.x, inner.y);
  EXPECT_NEAR(c.position.x, 1.8, 1e-12);
  EXPECT_NEAR(c.position.y, 0.2, 1e-12);
  EXPECT_EQ(c.attributes->material, 6u);
  EXPECT_NEAR(c.attributes->uv->at(0), 0.9f, 1e-6);
  EXPECT_NEAR(std::hypot(c.attributes->normal->y, c.attributes->normal->z), 1, 1e-12);

  // Beyond the square: the nearest edge point.
  const Point2 outside = frame.to_local({1, -0.5, 0});
  const Corner e = coplanar_attributes_apply(index, outside.x, outside.y);
  EXPECT_NEAR(e.position.x, 1, 1e-12);
  EXPECT_NEAR(e.position.y, 0, 1e-12);

  // No usable source triangle: the frame point, no normal, material 0.
  const CoplanarAttributeIndex empty = coplanar_attributes_index(mesh, {}, frame, map);
  const Corner f = coplanar_attributes_apply(empty, inner.x, inner.y);
  EXPECT_NEAR(f.position.x, 1.8, 1e-12);
  EXPECT_FALSE(f.attributes->normal);
  EXPECT_EQ(f.attributes->material, 0u);
}

// A corner that the overlay put just beside the region (a vertex of the
// other operand merged onto the region's seam) in a cell whose only source
// triangle lies far off: its nearest edge point is the seam's, in the next
// cell, not one of that triangle's edges. Taken from the cell's triangles
// alone it landed 23,000 away on a floor underside and the rebuilt floor
// lost a strip of that width.
TEST(CoplanarAttributesTest, NearestEdgeBesideTheRegionIsFoundInTheNextCell) {
  Mesh mesh;
  mesh.positions = {{-0.1, 1, 0}, {-10, 15, 0}, {-0.1, 19, 0}, {5, 18, 0}, {10, 20, 0}, {1, 20, 0}};
  mesh.triangles = {{0, 2, 1}, {3, 4, 5}};
  const std::vector<Point3> corners(mesh.positions.begin(), mesh.positions.end());
  const ClusterFrame frame = build_cluster_frame({0, 0, 1}, {0, 0, 0}, corners);
  const std::vector<std::uint32_t> ids{0, 1};
  const CoplanarAttributeIndex index = coplanar_attributes_index(mesh, ids, frame, std::nullopt);
  for (const Point3 beside : {Point3{0.05, 12, 0}, Point3{0.05, 4, 0}, Point3{-0.05, 12, 0}}) {
    SCOPED_TRACE(beside.y);
    const Point2 at = frame.to_local(beside);
    const Corner c = coplanar_attributes_apply(index, at.x, at.y);
    EXPECT_NEAR(c.position.x, -0.1, 1e-9);
    EXPECT_NEAR(c.position.y, beside.y, 1e-9);
  }
}

TEST(CoplanarAttributesTest, FirstVertexInASnapCellKeepsIt) {
  Mesh mesh = square();
  mesh.positions.push_back({2, 2, 0});  // a seam twin of vertex 2
  mesh.vertex_materials->push_back(0);
  mesh.normals->push_back({1, 0, 0});
  mesh.uvs->push_back({5, 5});
  mesh.triangles = {{0, 1, 2}, {0, 4, 3}};
  const std::vector<Point3> corners(mesh.positions.begin(), mesh.positions.end());
  const ClusterFrame frame = build_cluster_frame({0, 0, 1}, {0, 0, 0}, corners);
  const std::vector<std::uint32_t> ids{1, 0};
  const CoplanarAttributeIndex index = coplanar_attributes_index(mesh, ids, frame, std::nullopt);
  const Point2 at = frame.to_local({2, 2, 0});
  EXPECT_EQ(coplanar_attributes_apply(index, at.x, at.y).attributes->normal, (Point3{1, 0, 0}));
}

}  // namespace
}  // namespace tessel
