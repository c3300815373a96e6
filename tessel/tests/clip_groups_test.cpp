// Clip groups and the seed plane they are formed on.
#include <gtest/gtest.h>

#include "clip/clip_groups.h"

namespace tessel {
namespace {

using Ids = std::vector<std::uint32_t>;

// Copies the view into a vector, which can be compared with a list of expected indices.
Ids ids(std::span<const std::uint32_t> s) { return Ids(s.begin(), s.end()); }

// The unit square 0 = (0,0,0), 1 = (1,0,0), 2 = (1,1,0), 3 = (0,1,0).
Mesh square() {
  Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // The triangles share the diagonal and run along it in opposite directions, 2 -> 0 in the first
  // and 0 -> 2 in the second. Pairing depends on this.
  mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
  return mesh;
}

TEST(ClipGroupsTest, SeedPlaneCases) {
  const auto plane = clip_triangle_plane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->normal, (Point3{0, 0, 1}));
  EXPECT_EQ(plane->d, 0);
  // d is minus the dot product of the normal and a point on the plane: with normal +z at height 5
  // it is -5. Swapping two corners below turns the normal and changes the sign of d with it.
  EXPECT_EQ(clip_triangle_plane({0, 0, 5}, {1, 0, 5}, {0, 1, 5})->d, -5);
  const auto swapped = clip_triangle_plane({0, 0, 5}, {0, 1, 5}, {1, 0, 5});
  EXPECT_EQ(swapped->normal, (Point3{0, 0, -1}));
  EXPECT_EQ(swapped->d, 5);
  EXPECT_FALSE(clip_triangle_plane({0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
  EXPECT_FALSE(clip_triangle_plane({0, 0, 0}, {0, 0, 0}, {0, 1, 0}));
  EXPECT_FALSE(clip_triangle_plane({0, 0, 0}, {1, 0, 0}, {0, std::numeric_limits<double>::infinity(), 0}));
  // Over an edge of length 1, a height of 1e-7 is too thin to give a plane, while 1e-6 on the next
  // line is enough. The limit lies between them.
  EXPECT_FALSE(clip_triangle_plane({0, 0, 0}, {1, 0, 0}, {0.5, 1e-7, 0}));
  EXPECT_TRUE(clip_triangle_plane({0, 0, 0}, {1, 0, 0}, {0.5, 1e-6, 0}));
}

TEST(ClipGroupsTest, UnitSquareFormsOneGroupAcrossTheSeedsLastEdge) {
  const std::vector<ClipGroup> groups = group_clip_triangles(square(), nullptr);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(ids(groups[0].triangles()), (Ids{0, 1}));
  // Corner 3 is put into the seed's last edge, 2 -> 0, so the outline keeps the seed's winding.
  EXPECT_EQ(ids(groups[0].outline()), (Ids{0, 1, 2, 3}));
}

TEST(ClipGroupsTest, PairsThatFailATestStayApart) {
  const struct {
    const char* name;
    Mesh mesh;
  } cases[] = {
      {"dart", [] {
         Mesh m = square();
         m.positions[3] = {0.75, 0.25, 0};  // the quadrilateral 0 1 2 3 turns the wrong way at 3
         return m;
       }()},
      {"off the plane", [] {
         Mesh m = square();
         m.positions[3] = {0, 1, 1e-3};
         return m;
       }()},
      {"opposite winding", [] {
         Mesh m = square();
         // Now both triangles run along the diagonal as 2 -> 0, so the seed finds no neighbour
         // with the opposite direction.
         m.triangles[1] = {0, 3, 2};
         return m;
       }()},
      {"other material", [] {
         Mesh m = square();
         m.vertex_materials = Ids{0, 0, 0, 1};
         return m;
       }()},
      {"normal off the linear extension", [] {
         Mesh m = square();
         // Equal materials let the pair pass the material test, and their presence is what brings
         // the normals into the comparison.
         m.vertex_materials = Ids{0, 0, 0, 0};
         // The seed's normals are all +z, so their linear extension at vertex 3 is +z as well. A
         // deviation of 1e-6 is enough to keep the pair apart.
         m.normals = std::vector<Point3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 1e-6, 1}};
         return m;
       }()},
      {"texture coordinate off the linear extension", [] {
         Mesh m = square();
         m.vertex_materials = Ids{0, 0, 0, 0};
         // On the seed the coordinates equal (x, y), which extends to (0, 1) at vertex 3. The mesh
         // has (0, 0.5) there.
         m.uvs = std::vector<Uv>{{0, 0}, {1, 0}, {1, 1}, {0, 0.5f}};
         return m;
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(group_clip_triangles(c.mesh, nullptr).size(), 2u) << c.name;
}

TEST(ClipGroupsTest, AttributesAreComparedOnlyWithVertexMaterials) {
  Mesh m = square();
  m.uvs = std::vector<Uv>{{0, 0}, {1, 0}, {1, 1}, {0, 0.5f}};
  m.normals = std::vector<Point3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
  // The same texture coordinates kept the pair apart above. Here the mesh has no vertex materials,
  // so neither they nor the sideways normal count.
  EXPECT_EQ(group_clip_triangles(m, nullptr).size(), 1u);
  m.vertex_materials = Ids{2, 2, 2, 2};
  m.uvs = std::vector<Uv>{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.normals = std::vector<Point3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  EXPECT_EQ(group_clip_triangles(m, nullptr).size(), 1u);
}

TEST(ClipGroupsTest, StripOfTrianglesPairsFromEachSeedInTurn) {
  // Four triangles in a row along a strip: (0,1,2) (2,1,3) (2,3,4) (4,3,5).
  Mesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
  m.triangles = {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}, {4, 3, 5}};
  const std::vector<ClipGroup> groups = group_clip_triangles(m, nullptr);
  // Triangles 1 and 2 share the edge 2-3 on the same plane, but 1 already belongs to the first
  // group. Triangle 2 therefore becomes the next seed and pairs with 3.
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(ids(groups[0].triangles()), (Ids{0, 1}));
  EXPECT_EQ(ids(groups[0].outline()), (Ids{0, 1, 3, 2}));
  EXPECT_EQ(ids(groups[1].triangles()), (Ids{2, 3}));
}

TEST(ClipGroupsTest, SkippedTrianglesTakeNoPart) {
  const Mesh m = square();
  const TriangleSet first{0};
  const std::vector<ClipGroup> groups = group_clip_triangles(m, &first);
  ASSERT_EQ(groups.size(), 1u);
  // Triangle 1 loses its partner to the skip set and forms a group alone, under its index in the
  // mesh.
  EXPECT_EQ(ids(groups[0].triangles()), (Ids{1}));
  const TriangleSet both{0, 1};
  EXPECT_TRUE(group_clip_triangles(m, &both).empty());
  EXPECT_TRUE(group_clip_triangles(Mesh{}, nullptr).empty());
}

TEST(ClipGroupsTest, OnlyTheHigherOfTwoTrianglesWithOneDirectedEdgeIsFound) {
  Mesh m = square();
  m.triangles.push_back({0, 2, 3});  // repeats triangle 1's directed edge 2 -> 0
  const std::vector<ClipGroup> groups = group_clip_triangles(m, nullptr);
  ASSERT_EQ(groups.size(), 2u);
  // The seed needs a partner running 0 -> 2, and both triangles 1 and 2 do. The higher index is
  // the one found, which leaves triangle 1 by itself.
  EXPECT_EQ(ids(groups[0].triangles()), (Ids{0, 2}));
  EXPECT_EQ(ids(groups[1].triangles()), (Ids{1}));
}

}  // namespace
}  // namespace tessel
