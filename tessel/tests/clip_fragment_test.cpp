// Fragment records: corners from mesh vertices, the test point of a piece,
// and corner reversal.
#include <gtest/gtest.h>

#include "clip/fragment.h"

namespace tessel {
namespace {

Mesh two_vertex_mesh() {
  Mesh mesh;
  mesh.positions = {{1, 2, 3}, {4, 5, 6}};
  return mesh;
}

// The corner has an attribute record, so tests can set a normal through it. That differs from a
// corner built with std::nullopt, which has no record at all.
Corner at(Point3 p) { return Corner{CornerAttributes{}, p}; }

TEST(ClipFragmentTest, CornerMaterialIsMappedOnlyWithinTheMap) {
  Mesh mesh = two_vertex_mesh();
  mesh.vertex_materials = std::vector<std::uint32_t>{1, 5};
  const std::vector<std::uint32_t> map{7, 9};
  // Vertex 0 has material 1, and entry 1 of the map is 9. Vertex 1 has material 5, past the two
  // entries, so it stays 5; an empty map changes nothing.
  EXPECT_EQ(corner_from_vertex(mesh, 0, map).attributes->material, 9u);
  EXPECT_EQ(corner_from_vertex(mesh, 1, map).attributes->material, 5u);  // beyond the map: unchanged
  EXPECT_EQ(corner_from_vertex(mesh, 1, {}).attributes->material, 5u);
}

TEST(ClipFragmentTest, WithoutVertexMaterialsEveryCornerIsMaterialZeroMapped) {
  const Mesh mesh = two_vertex_mesh();
  const std::vector<std::uint32_t> map{4};
  // Material 0 is assumed first and mapped afterwards, so entry 0 of the map gives 4.
  EXPECT_EQ(corner_from_vertex(mesh, 1, map).attributes->material, 4u);
  EXPECT_EQ(corner_from_vertex(mesh, 1, {}).attributes->material, 0u);
}

TEST(ClipFragmentTest, CornerCarriesWhatTheMeshHas) {
  Mesh mesh = two_vertex_mesh();
  const Corner bare = corner_from_vertex(mesh, 1, {});
  // Stops the test here if the record is absent, because the next lines dereference it.
  ASSERT_TRUE(bare.attributes);
  EXPECT_FALSE(bare.attributes->normal);
  EXPECT_FALSE(bare.attributes->uv);
  EXPECT_EQ(bare.position, (Point3{4, 5, 6}));

  mesh.normals = std::vector<Point3>{{0, 0, 1}, {0, 1, 0}};
  mesh.uvs = std::vector<Uv>{{0.25f, 0.5f}, {0.75f, 1.0f}};
  const Corner full = corner_from_vertex(mesh, 1, {});
  EXPECT_EQ(*full.attributes->normal, (Point3{0, 1, 0}));
  EXPECT_EQ(*full.attributes->uv, (Uv{0.75f, 1.0f}));
}

TEST(ClipFragmentTest, TestPointIsTheCornerMeanWhenSomeFanTriangleIsProper) {
  EXPECT_FALSE(fragment_test_point(std::vector<Corner>{at({0, 0, 0}), at({1, 0, 0})}));
  // Three corners in line span no area, so they have no test point, just like the two corners
  // above.
  EXPECT_FALSE(fragment_test_point(std::vector<Corner>{at({0, 0, 0}), at({1, 0, 0}), at({2, 0, 0})}));
  // The first fan triangle (c0, c1, c2) is in line, the second is not.
  const std::vector<Corner> quad{at({0, 0, 0}), at({1, 0, 0}), at({2, 0, 0}), at({1, 2, 0})};
  const std::optional<Point3> p = fragment_test_point(quad);
  ASSERT_TRUE(p);
  // The mean of all four corners: x is (0 + 1 + 2 + 1) / 4 = 1 and y is 2 / 4 = 0.5. The in-line
  // corner counts too.
  EXPECT_EQ(*p, (Point3{1, 0.5, 0}));
}

TEST(ClipFragmentTest, ReversalNegatesPresentNormalsOnly) {
  Corner a = at({0, 0, 0});
  a.attributes->normal = Point3{0, 0, 1};
  const Corner b{std::nullopt, {1, 0, 0}};
  const Corner c = at({0, 1, 0});
  const std::vector<Corner> reversed = reverse_corners(std::vector<Corner>{a, b, c});
  ASSERT_EQ(reversed.size(), 3u);
  // The order is now c, b, a. Neither c, which has no normal, nor b, which has no attributes, is
  // altered by the move.
  EXPECT_EQ(reversed[0], c);
  EXPECT_EQ(reversed[1], b);
  EXPECT_EQ(reversed[2].position, a.position);
  // Negating 0 gives -0.0, which compares equal to 0.0, so the check rests on z.
  EXPECT_EQ(*reversed[2].attributes->normal, (Point3{-0.0, -0.0, -1}));
}

}  // namespace
}  // namespace tessel
