// Result assembly: one triangle of three own vertices per fragment, the
// optional lists, and the fill-ins for corners without attributes.
#include <gtest/gtest.h>

#include "boolean/assemble.h"

namespace tessel {
namespace {

Corner bare(Point3 p) { return Corner{std::nullopt, p}; }

Fragment triangle(Corner a, Corner b, Corner c) { return Fragment{{std::move(a), std::move(b), std::move(c)}, 0}; }

const std::vector<Json> kTwoMaterials{Json{{"m", "wood"}}, Json{{"m", "oak"}}};

TEST(BooleanAssembleTest, EmptyListKeepsTheMaterialsAndTheWantedLists) {
  const Mesh with = assemble_boolean_result(kTwoMaterials, {}, {true, false, true});
  EXPECT_TRUE(with.triangles.empty());
  EXPECT_EQ(with.materials, kTwoMaterials);
  EXPECT_TRUE(with.normals && with.normals->empty());
  EXPECT_TRUE(with.uvs && with.uvs->empty());
  EXPECT_TRUE(with.vertex_materials && with.vertex_materials->empty());
  const Mesh without = assemble_boolean_result(kTwoMaterials, {}, {false, true, false});
  EXPECT_EQ(without.materials, std::vector<Json>{kTwoMaterials[0]});
  EXPECT_FALSE(without.normals || without.uvs || without.vertex_materials);
  EXPECT_TRUE(assemble_boolean_result({}, {}, {false, true, false}).materials.empty());
}

TEST(BooleanAssembleTest, ShortFragmentsAddNothing) {
  std::vector<Fragment> fragments;
  fragments.push_back(Fragment{{bare({0, 0, 0}), bare({1, 0, 0})}, 0});
  fragments.push_back(triangle(bare({0, 0, 0}), bare({1, 0, 0}), bare({0, 1, 0})));
  const Mesh mesh = assemble_boolean_result({}, std::move(fragments), {false, true, false});
  ASSERT_EQ(mesh.triangles.size(), 1u);
  EXPECT_EQ(mesh.triangles[0], (TriangleIndices{0, 1, 2}));
  EXPECT_EQ(mesh.positions.size(), 3u);
}

TEST(BooleanAssembleTest, MissingAttributesAreFilledIn) {
  CornerAttributes own{Point3{1, 0, 0}, Uv{0.5f, 0.25f}, 3};
  std::vector<Fragment> fragments;
  fragments.push_back(triangle(Corner{own, {0, 0, 0}}, bare({2, 0, 0}), Corner{CornerAttributes{}, {0, 2, 0}}));
  fragments.push_back(triangle(bare({0, 0, 0}), bare({1, 0, 0}), bare({2, 0, 0})));  // in line
  fragments.push_back(triangle(Corner{own, {0, 0, 0}}, Corner{own, {1, 0, 0}}, Corner{own, {2, 0, 0}}));
  const Mesh mesh = assemble_boolean_result(kTwoMaterials, std::move(fragments), {true, false, true});
  ASSERT_EQ(mesh.positions.size(), 9u);
  EXPECT_EQ(*mesh.vertex_materials, (std::vector<std::uint32_t>{3, 0, 0, 0, 0, 0, 3, 3, 3}));
  const std::vector<Point3>& n = *mesh.normals;
  EXPECT_EQ(n[0], (Point3{1, 0, 0}));  // its own, though it differs from the fragment's
  EXPECT_EQ(n[1], (Point3{0, 0, 1}));
  EXPECT_EQ(n[2], (Point3{0, 0, 1}));
  EXPECT_EQ(n[3], (Point3{}));  // degenerate fragment
  EXPECT_EQ(n[6], (Point3{1, 0, 0}));  // own normals survive a degenerate fragment
  EXPECT_EQ((*mesh.uvs)[0], (Uv{0.5f, 0.25f}));
  EXPECT_EQ((*mesh.uvs)[1], (Uv{0, 0}));
}

TEST(BooleanAssembleTest, FragmentNormalNeedsMoreThanThePlaneRule) {
  // |n| = 2e-7 against max(1e-7 x L, 1e-15) x L with L = 1: degenerate at
  // h = 1e-7 (|n| = 1e-7), a unit normal just above it.
  const auto normal_of = [](double h) {
    std::vector<Fragment> f;
    f.push_back(triangle(bare({0, 0, 0}), bare({1, 0, 0}), bare({0.5, h, 0})));
    return (*assemble_boolean_result({}, std::move(f), {true, true, false}).normals)[0];
  };
  EXPECT_EQ(normal_of(1e-7), (Point3{}));
  EXPECT_EQ(normal_of(1.01e-7), (Point3{0, 0, 1}));
}

}  // namespace
}  // namespace tessel
