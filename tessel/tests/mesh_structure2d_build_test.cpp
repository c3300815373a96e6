// Planar triangle structure: welding by grid cell, the shape tests, side
// lists and the edge and source-triangle queries.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mesh_structure2d/structure2d.h"

namespace tessel {
namespace {

// The default ids 0, 1, 2 repeat in every record that leaves them out, so equal source ids do not
// mean equal corners; welding goes by position.
Triangle2d tri(Point2 a, Point2 b, Point2 c, std::uint32_t source = 0, std::array<std::uint32_t, 3> ids = {0, 1, 2}) {
  return Triangle2d{{{{a, ids[0]}, {b, ids[1]}, {c, ids[2]}}}, source};
}

using Vertices = std::vector<std::array<std::uint64_t, 3>>;

// Skips emptied slots, so an index into the result equals a slot number only while no triangle has
// been removed.
Vertices live_vertices(const MeshStructure2d& s) {
  Vertices out;
  for (const auto& slot : s.triangles) {
    if (slot) out.push_back(slot->vertices);
  }
  return out;
}

TEST(MeshStructure2dBuild, AutomaticToleranceFollowsTheBoxDiagonal) {
  // The tolerance is 1e-6 of the diagonal with a floor of 1e-9. The 3 by 4 box has diagonal 5 and
  // gives 5e-6; a box of one point gives the floor, and so does diagonal 1e-4, whose 1e-10 is too
  // small.
  EXPECT_DOUBLE_EQ(automatic_structure_tolerance({0, 0}, {3, 4}), 5e-6);
  EXPECT_EQ(automatic_structure_tolerance({2, 2}, {2, 2}), 1e-9);
  EXPECT_EQ(automatic_structure_tolerance({0, 0}, {6e-5, 8e-5}), 1e-9);

  // In a 3 by 4 box, corners 2.4e-6 apart along x weld (cell width 5e-6),
  // corners 2.6e-6 apart do not.
  MeshStructure2d s = new_structure2d(0, 3);
  const std::vector<Triangle2d> records = {
      tri({0, 0}, {3, 0}, {0, 4}),
      tri({1.5, 1}, {1.5 + 2.4e-6, 1}, {1.5 + 2.6e-6, 1}),
  };
  ASSERT_TRUE(build_structure2d(s, records, std::nullopt, std::nullopt));
  // In cells of 5e-6, x = 1.5 is cell 300000. The offset 2.4e-6 is 0.48 of a cell and rounds back
  // to it, while 2.6e-6 is 0.52 and rounds to 300001. The second record therefore adds two
  // vertices to the first record's three, and vertex 3 collects the ids of its corners 0 and 1.
  EXPECT_EQ(s.vertices.size(), 5u);
  EXPECT_EQ(s.vertices[3].source_ids, (std::vector<std::uint64_t>{0, 1}));
}

TEST(MeshStructure2dBuild, WeldsByCellRoundingHalvesUp) {
  struct CellCase {
    double first, second;
    bool weld;
  };
  // The cell is floor(x + 0.5) at width 1, so halves go up on both sides of zero: 2.5 falls in
  // cell 3, -0.5 in cell 0 and -1.5 in cell -1. Rounding halves away from zero would break the
  // negative rows. Closeness alone does not decide: 0.49 and 0.51 stay apart, while 0.51 and 1.49
  // weld.
  const std::vector<CellCase> cases = {
      {0.49, 0.51, false}, {0.51, 1.49, true}, {2.5, 2.6, true},   {2.5, 2.4, false},
      {-0.5, -0.4, true},  {-0.5, -0.6, false}, {-1.5, -1.4, true}, {-1.5, -1.6, false},
  };
  for (const CellCase& c : cases) {
    MeshStructure2d s = new_structure2d(1, 0);
    const std::uint64_t a = find_or_add_vertex2d(s, c.first, 0, 7, 1);
    // The id -1 stands for no source id: even when this point welds into the first vertex, the
    // list below stays at {7}. The position also stays that of the first point and is not
    // averaged.
    const std::uint64_t b = find_or_add_vertex2d(s, c.second, 0, -1, 1);
    EXPECT_EQ(a == b, c.weld) << c.first << " and " << c.second;
    EXPECT_EQ(s.vertices[a].position.x, c.first);
    EXPECT_EQ(s.vertices[a].source_ids, std::vector<std::uint64_t>{7});
  }
}

TEST(MeshStructure2dBuild, SkipsCollapsedFlatAndThinTriangles) {
  struct ShapeCase {
    std::string name;
    Triangle2d record;
    bool kept;
  };
  const std::vector<ShapeCase> cases = {
      {"all corners equal", tri({1, 1}, {1, 1}, {1, 1}), false},
      {"corners on one line", tri({0, 0}, {1, 1}, {3, 3}), false},
      {"height 0.9 t over the longest edge", tri({0, 0}, {1, 0}, {0.5, 0.9e-6}), false},
      {"height exactly t", tri({0, 0}, {1, 0}, {0.5, 1e-6}), true},
  };
  for (const ShapeCase& c : cases) {
    MeshStructure2d s = new_structure2d(1e-6, 0);
    const std::vector<Triangle2d> records = {c.record};
    ASSERT_TRUE(build_structure2d(s, records, std::nullopt, std::nullopt));
    // A skipped record is no failure, as the build still succeeds. The corners of the two height
    // cases lie in different cells, so only the height decides: 0.9e-6 is below the tolerance of
    // 1e-6, and a height equal to it is kept.
    EXPECT_EQ(s.triangles.size(), c.kept ? 1u : 0u) << c.name;
  }
}

TEST(MeshStructure2dBuild, ARecordWeldedIntoTwoVerticesStillRecordsItsCorners) {
  MeshStructure2d s = new_structure2d(1, 0);
  const std::vector<Triangle2d> records = {
      tri({0, 0}, {0.2, 0.1}, {5, 0}, 9, {10, 11, 12}),
      tri({10, 0}, {12, 0}, {11, 3}, 4, {20, 21, 22}),
  };
  const std::vector<std::uint32_t> materials = {1, 2};
  // Side lists are indexed by record, not by the slot a triangle ends up in. The dropped first
  // record still needs its entry here and in materials.
  const std::vector<std::optional<TriangleCornerAttributes2d>> attributes = {
      std::nullopt, TriangleCornerAttributes2d{{{Point3{0, 0, 1}, std::nullopt}, {}, {}}}};
  ASSERT_TRUE(build_structure2d(s, records, std::span<const std::uint32_t>(materials),
                                std::span<const std::optional<TriangleCornerAttributes2d>>(attributes)));
  ASSERT_EQ(s.vertices.size(), 5u);
  // (0, 0) and (0.2, 0.1) both round to cell (0, 0), so the first record has two distinct vertices
  // left and makes no triangle. Vertex 0 still holds both ids, and vertex 1 stays in the structure
  // with no triangle listed.
  EXPECT_EQ(s.vertices[0].source_ids, (std::vector<std::uint64_t>{10, 11}));
  EXPECT_EQ(s.vertices[0].position.x, 0);
  EXPECT_EQ(s.vertices[1].source_ids, std::vector<std::uint64_t>{12});
  EXPECT_TRUE(s.vertices[1].triangles.empty());

  // The second record becomes triangle 0 and takes entry 1 of each side list.
  ASSERT_EQ(s.triangles.size(), 1u);
  const StructureTriangle2d& t = *s.triangles[0];
  EXPECT_EQ(t.vertices, (std::array<std::uint64_t, 3>{2, 3, 4}));
  EXPECT_EQ(t.material, 2u);
  EXPECT_EQ(t.source_triangle, 4u);
  ASSERT_TRUE(t.corner_attributes);
  EXPECT_EQ((*t.corner_attributes)[0].normal, (Point3{0, 0, 1}));
  for (const std::uint64_t v : t.vertices) EXPECT_EQ(s.vertices[v].triangles, std::vector<std::uint64_t>{0});
}

TEST(MeshStructure2dBuild, CornersOfOneSourceVertexAreAllListed) {
  MeshStructure2d s = new_structure2d(0, 0);
  std::vector<Triangle2d> fan;
  for (int i = 0; i < 5; ++i) {
    const double a = i * 1.2;
    // The shared corner moves by 1e-12 per triangle, far below the automatic tolerance for a fan
    // about 2 wide, so the five corners weld. The rim points stay 0.2 radians apart and do not,
    // which leaves vertex 0 as the only shared one.
    fan.push_back(tri({1e-12 * i, 0}, {std::cos(a), std::sin(a)}, {std::cos(a + 1), std::sin(a + 1)}, i,
                      {42, std::uint32_t(i + 1), std::uint32_t(i + 2)}));
  }
  ASSERT_TRUE(build_structure2d(s, fan, std::nullopt, std::nullopt));
  // Ids are appended once per corner with no removal of duplicates, so the list length counts the
  // welded corners.
  EXPECT_EQ(s.vertices[0].source_ids, (std::vector<std::uint64_t>{42, 42, 42, 42, 42}));
  EXPECT_EQ(s.vertices[0].position.x, 0);
  EXPECT_EQ(s.vertices[0].triangles, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
}

TEST(MeshStructure2dBuild, RebuildingGivesTheSameNumberingWhateverTheHashSeed) {
  std::vector<Triangle2d> records;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) {
      records.push_back(tri({double(x), double(y)}, {x + 1.0, double(y)}, {x + 1.0, y + 1.0}));
      records.push_back(tri({double(x), double(y)}, {x + 1.0, y + 1.0}, {double(x), y + 1.0}));
    }
  }
  MeshStructure2d first = new_structure2d(0, 3);
  ASSERT_TRUE(build_structure2d(first, records, std::nullopt, std::nullopt));
  const Vertices numbering = live_vertices(first);
  // Building again into the same structure replaces its contents: the vertex count below is still
  // the 7 by 7 grid's 49, not 98.
  ASSERT_TRUE(build_structure2d(first, records, std::nullopt, std::nullopt));
  EXPECT_EQ(live_vertices(first), numbering);
  EXPECT_EQ(first.vertices.size(), 49u);

  MeshStructure2d reseeded = new_structure2d(0, 3);
  // The map has to be replaced before the build fills it. Another seed can change the bucket
  // order, so a numbering taken from walking the map could differ here.
  reseeded.cell_map = decltype(reseeded.cell_map)(0, SeededHash{0xfeedfacecafebeefULL});
  ASSERT_TRUE(build_structure2d(reseeded, records, std::nullopt, std::nullopt));
  EXPECT_EQ(live_vertices(reseeded), numbering);
}

TEST(MeshStructure2dBuild, ShortSideListsAreRefusedAndLoseNothing) {
  MeshStructure2d s = new_structure2d(0, 1);
  const std::vector<Triangle2d> records = {tri({0, 0}, {1, 0}, {0, 1}), tri({1, 0}, {1, 1}, {0, 1})};
  ASSERT_TRUE(build_structure2d(s, records, std::nullopt, std::nullopt));
  const std::vector<std::uint32_t> one_material = {3};
  // The list lengths must be checked before the old contents are cleared, since the two triangles
  // and four vertices of the first build have to survive both refusals.
  const Status refused = build_structure2d(s, records, std::span<const std::uint32_t>(one_material), std::nullopt);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "build_structure2d: 1 materials for 2 triangles");
  // A list that is present but empty is not the same as nullopt: it has 0 entries for 2 triangles
  // and is refused.
  const std::vector<std::optional<TriangleCornerAttributes2d>> no_attributes;
  EXPECT_FALSE(build_structure2d(s, records, std::nullopt,
                                 std::span<const std::optional<TriangleCornerAttributes2d>>(no_attributes)));
  EXPECT_EQ(s.triangles.size(), 2u);
  EXPECT_EQ(s.vertices.size(), 4u);

  // No records at all is a valid build, and it empties the structure, cell map included.
  ASSERT_TRUE(build_structure2d(s, {}, std::nullopt, std::nullopt));
  EXPECT_TRUE(s.vertices.empty());
  EXPECT_TRUE(s.triangles.empty());
  EXPECT_TRUE(s.cell_map.empty());
}

TEST(MeshStructure2dBuild, EdgeAndSourceQueries) {
  MeshStructure2d s = new_structure2d(0, 0);
  const std::vector<Triangle2d> records = {
      tri({0, 0}, {1, 0}, {0, 1}, 7),
      tri({1, 0}, {1, 1}, {0, 1}, 8),
      tri({1, 0}, {2, 0}, {1, 1}, 9),
  };
  ASSERT_TRUE(build_structure2d(s, records, std::nullopt, std::nullopt));
  // Vertices: 0 (0, 0), 1 (1, 0), 2 (0, 1), 3 (1, 1), 4 (2, 0).
  EXPECT_EQ(structure2d_edge_triangles(s, 1, 2), (std::vector<std::uint64_t>{0, 1}));
  // The two ends may be given in either order, and an end that is no vertex, such as 99 below,
  // gives an empty result.
  EXPECT_EQ(structure2d_edge_triangles(s, 3, 1), (std::vector<std::uint64_t>{1, 2}));
  EXPECT_TRUE(structure2d_edge_triangles(s, 0, 3).empty());
  EXPECT_TRUE(structure2d_edge_triangles(s, 0, 99).empty());

  // Only the slot is emptied; the vertices still list triangle 1. The queries must therefore pass
  // over empty slots themselves.
  s.triangles[1].reset();
  EXPECT_EQ(structure2d_edge_triangles(s, 1, 2), std::vector<std::uint64_t>{0});
  const std::vector<std::uint64_t> asked = {2, 1, 0, 2};
  // The answer follows the order asked and keeps repeats: slot 2 gives 9, the empty slot 1 gives
  // nothing, slot 0 gives 7 and slot 2 gives 9 again.
  EXPECT_EQ(structure2d_source_triangles(s, asked), (std::vector<std::uint32_t>{9, 7, 9}));
}

}  // namespace
}  // namespace tessel
