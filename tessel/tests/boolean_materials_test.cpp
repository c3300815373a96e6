// Material tables of a boolean step: material equality, the representative
// material that replaces a placeholder, and the merge of two tables.
#include <gtest/gtest.h>

#include "boolean/materials.h"

namespace tessel {
namespace {

// Checks how a boolean step compares materials and builds one table for its result. The cases are
// JSON texts parsed into the tables of small meshes, and they build on each other: equality
// decides which entry can stand for a whole mesh, and both decide the merged table and its index
// maps.
Json j(const char* text) { return Json::parse(text); }

const Json kDefault = j(R"({"m":"paper_white"})");

// Gives the mesh one position per index, so that vertex_materials matches the vertex count;
// without indices the mesh has no vertices and vertex_materials stays unset.
Mesh with_materials(std::vector<Json> materials, std::optional<std::vector<std::uint32_t>> used = std::nullopt) {
  Mesh mesh;
  mesh.materials = std::move(materials);
  if (used) {
    mesh.positions.resize(used->size());
    mesh.vertex_materials = std::move(used);
  }
  return mesh;
}

// A missing "m" counts as wood, and an "m" that is not a string counts as missing, so
// {"m":7,"color":1} equals {"color":1}. Key order is ignored, array order is not, and the integer
// 1 differs from 1.0.
TEST(BooleanMaterialsTest, SameMaterialCases) {
  const struct {
    const char* x;
    const char* y;
    bool same;
  } cases[] = {
      {R"({"m":"wood"})", "{}", true},
      {R"({"m":"none"})", "{}", false},
      {R"({"m":"none"})", R"({"m":"none"})", true},
      {R"({"m":"wood"})", R"({"m":"oak"})", false},
      {R"({"m":"wood","color":1,"k":true})", R"({"k":true,"color":1,"m":"wood"})", true},
      {R"({"m":"wood","color":1})", R"({"m":"wood","color":1.0})", false},
      {R"({"m":7,"color":1})", R"({"color":1})", true},
      {R"("brick")", R"("brick")", true},
      {R"("brick")", R"({"m":"brick"})", false},
      {R"({"a":[1,{"b":null}]})", R"({"a":[1,{"b":null}]})", true},
      {R"({"a":[1,2]})", R"({"a":[2,1]})", false},
      {R"({"a":1})", R"({"a":1,"b":2})", false},
      {"-3", "-3", true},
      {"3", "3.0", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_material(j(c.x), j(c.y)), c.same) << c.x << " vs " << c.y;
    EXPECT_EQ(same_material(j(c.y), j(c.x)), c.same) << c.y << " vs " << c.x;
  }
}

// With indices, two different materials or none in range give the default. In the smallest-index
// case the vertices use 1 and 0, whose materials are equal, and entry 0 is returned as written,
// not the {} of the first vertex.
TEST(BooleanMaterialsTest, RepresentativeMaterialCases) {
  const struct {
    const char* name;
    Mesh mesh;
    Json expected;
  } cases[] = {
      {"no table", with_materials({}), kDefault},
      {"only a placeholder", with_materials({j(R"({"m":"none"})")}), kDefault},
      {"two different", with_materials({j(R"({"m":"wood"})"), j(R"({"m":"oak"})")}, std::vector<std::uint32_t>{1, 0}),
       kDefault},
      {"indices beyond the table", with_materials({j(R"({"m":"wood"})")}, std::vector<std::uint32_t>{3, 4}), kDefault},
      {"same materials, smallest index wins",
       with_materials({j(R"({"m":"wood"})"), j("{}")}, std::vector<std::uint32_t>{1, 0}), j(R"({"m":"wood"})")},
      {"without per-vertex indices, material 0",
       with_materials({j(R"({"m":"slate"})"), j(R"({"m":"oak"})")}), j(R"({"m":"slate"})")},
  };
  for (const auto& c : cases) EXPECT_EQ(representative_material(c.mesh), c.expected) << c.name;
}

// B's lone material fills A's slot 0. It then equals both slots, since a missing "m" reads as
// wood, and b_map takes the first, so the table stays at two entries.
TEST(BooleanMaterialsTest, PlaceholderInATakesBsRepresentativeAndBMapsOntoIt) {
  const Mesh a = with_materials({j(R"({"m":"none"})"), j(R"({"m":"wood","grain":2})")});
  const Mesh b = with_materials({j(R"({"grain":2})")});
  const MaterialTables tables = merge_material_tables(a, b);
  EXPECT_EQ(tables.materials, (std::vector<Json>{j(R"({"grain":2})"), j(R"({"m":"wood","grain":2})")}));
  EXPECT_EQ(tables.a_map, (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(tables.b_map, (std::vector<std::uint32_t>{0}));
}

// A's entries keep their positions, and B's go behind them only when nothing equal is there yet.
// With oak in A and two slates in B, the first slate becomes entry 1 and the second maps to it,
// hence {1, 1}.
TEST(BooleanMaterialsTest, MergeCases) {
  const struct {
    const char* name;
    Mesh a;
    Mesh b;
    std::vector<Json> materials;
    std::vector<std::uint32_t> b_map;
  } cases[] = {
      {"equal materials within B collapse", with_materials({j(R"({"m":"oak"})")}),
       with_materials({j(R"({"m":"slate"})"), j(R"({"m":"slate"})")}),
       {j(R"({"m":"oak"})"), j(R"({"m":"slate"})")}, {1, 1}},
      {"equal materials within A both stay", with_materials({j(R"({"m":"oak"})"), j(R"({"m":"oak"})")}),
       with_materials({j(R"({"m":"oak"})")}), {j(R"({"m":"oak"})"), j(R"({"m":"oak"})")}, {0}},
      {"A without materials", with_materials({}),
       with_materials({j(R"({"m":"a"})"), j(R"({"m":"b"})"), j(R"({"m":"a"})")}),
       {j(R"({"m":"a"})"), j(R"({"m":"b"})")}, {0, 1, 0}},
      {"two placeholders", with_materials({j(R"({"m":"none"})")}), with_materials({j(R"({"m":"none"})")}),
       {kDefault}, {0}},
  };
  for (const auto& c : cases) {
    const MaterialTables tables = merge_material_tables(c.a, c.b);
    EXPECT_EQ(tables.materials, c.materials) << c.name;
    EXPECT_EQ(tables.a_map.size(), c.a.materials.size()) << c.name;
    EXPECT_EQ(tables.b_map, c.b_map) << c.name;
  }
}

}  // namespace
}  // namespace tessel
