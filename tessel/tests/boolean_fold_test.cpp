// The boolean folds and pair steps: the three operations on overlapping,
// nested and distant solids, the fold over several operands, the optional
// lists of a step result and invalid operands.
#include <gtest/gtest.h>

#include <vector>

#include "boolean/pair_steps.h"
#include "boolean_fixtures.h"
#include "classifier/classify_report.h"
#include "gable_wall_fixture.h"
#include "mesh_checks.h"
#include "structure/mesh_structure.h"
#include "tessel/boolean.h"

namespace tessel {
namespace {

using testing::box_mesh;
using testing::unit_cube_at;

const BooleanOptions kOptions{};

Mesh result_of(Result<std::optional<Mesh>> result) {
  EXPECT_TRUE(result) << (result ? "" : result.error());
  if (!result || !result->has_value()) return {};
  return std::move(**result);
}

std::vector<Point3> corner_positions(const Mesh& mesh) {
  std::vector<Point3> out;
  for (const TriangleIndices& t : mesh.triangles) {
    for (const std::uint32_t v : t) out.push_back(mesh.positions[v]);
  }
  return out;
}

// By our classify: no boundary, non-manifold or T-junction edge; and the
// area vectors sum to nothing.
void expect_manifold_watertight(const Mesh& r) {
  Result<MeshStructure> s = build_structure(r);
  ASSERT_TRUE(s);
  const ClassifyReport report = classify_mesh(*s, false);
  EXPECT_EQ(report.boundaryEdgeCount, 0u);
  EXPECT_EQ(report.nonManifoldEdgeCount, 0u);
  EXPECT_EQ(report.tJunctionCount, 0u);
  EXPECT_STREQ(watertight_class_text(report.watertightClass), "manifold-watertight");
  ExpectClosed(r, 1e-9);
}

TEST(BooleanFoldTest, OverlappingCubes) {
  const std::vector<Mesh> ab{unit_cube_at({0, 0, 0}), unit_cube_at({0.5, 0.5, 0.5})};
  const struct {
    const char* name;
    Result<std::optional<Mesh>> (*op)(std::span<const Mesh>, const BooleanOptions&);
    double volume;
    double area;
  } cases[] = {
      {"union", boolean_union, 1.875, 10.5},
      {"intersect", boolean_intersect, 0.125, 1.5},
      {"subtract", boolean_subtract, 0.875, 6.0},
  };
  for (const auto& c : cases) {
    const Mesh r = result_of(c.op(ab, kOptions));
    ExpectVolume(r, c.volume, 1e-9);
    ExpectArea(r, c.area, 1e-9);
    ExpectClosed(r, 1e-12);
  }
}

// A UV sphere that pokes out through all six faces of the unit cube: the
// clips leave the cube's faces and the sphere's caps with vertices inside
// each other's edges along the cut lines, which the clean-up must close.
TEST(BooleanFoldTest, ACubeAndASphereThroughItsFacesComeOutManifoldWatertight) {
  const std::vector<Mesh> ab{unit_cube_at({0, 0, 0}), testing::uv_sphere_mesh({0.5, 0.5, 0.5}, 0.6, 32, 16)};
  const struct {
    const char* name;
    Result<std::optional<Mesh>> (*op)(std::span<const Mesh>, const BooleanOptions&);
  } cases[] = {{"union", boolean_union}, {"subtract", boolean_subtract}, {"intersect", boolean_intersect}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_manifold_watertight(result_of(c.op(ab, kOptions)));
  }
}

// A gate sill 1/1000 thick standing on the plane of a floor slab's
// underside, reaching out of the slab on one side (an engine shed's gate
// sill under its floor, scaled down). The sill's top lies within the shared
// plane's widening reach of the slab's underside but faces the other way;
// taken onto that plane it made the resolution drop the sill's underside,
// leaving a hole of six edges. Either order of the operands.
TEST(BooleanFoldTest, AThinSillOnAFloorsUndersideComesOutClosed) {
  const Mesh sill = box_mesh({-2, 0, 0}, {2, 4, 0.001});
  const Mesh floor = box_mesh({-8, 3, 0}, {8, 5, 1});
  for (const bool sill_first : {true, false}) {
    SCOPED_TRACE(sill_first ? "sill first" : "floor first");
    const std::vector<Mesh> operands = sill_first ? std::vector<Mesh>{sill, floor} : std::vector<Mesh>{floor, sill};
    const Mesh r = result_of(boolean_union(operands, kOptions));
    expect_manifold_watertight(r);
    ExpectVolume(r, 16 * 2 * 1 + 4 * 3 * 0.001, 1e-9);
  }
}

// The same sill thinner than the plane tolerance (2e-5 of the longest
// edge, here about 3.2e-4): its top then lay within the tolerance of the
// floor's underside too and paired with it beside its own underside, and
// the snap laid both on one plane, flattening the sill (union 6 boundary
// edges, sill minus floor 4 and no volume, the common part empty). At 3e-5
// (under two weld tolerances, about 1.7e-5 each) the step came out exact
// and the clean-up lowered the sill's top: a collapse across its 3e-5 edge
// tilts the top by only 1e-5, within the simplifier's turn limit, and the
// short-edge merge took the edges of that length (union 32.00018 for
// 32.00036, sill minus floor a third of its volume).
TEST(BooleanFoldTest, ASillThinnerThanThePlaneToleranceKeepsItsThickness) {
  const Mesh floor = box_mesh({-8, 3, 0}, {8, 5, 1});
  for (const double h : {2e-4, 1e-4, 5e-5, 3e-5}) {
    SCOPED_TRACE(h);
    const Mesh sill = box_mesh({-2, 0, 0}, {2, 4, h});
    for (const bool sill_first : {true, false}) {
      SCOPED_TRACE(sill_first ? "sill first" : "floor first");
      const std::vector<Mesh> both = sill_first ? std::vector<Mesh>{sill, floor} : std::vector<Mesh>{floor, sill};
      const Mesh u = result_of(boolean_union(both, kOptions));
      expect_manifold_watertight(u);
      ExpectVolume(u, 32 + 12 * h, 1e-12);
      const Mesh common = result_of(boolean_intersect(both, kOptions));
      expect_manifold_watertight(common);
      ExpectVolume(common, 4 * h, 1e-12);
    }
    const Mesh rest = result_of(boolean_subtract(std::vector<Mesh>{sill, floor}, kOptions));
    expect_manifold_watertight(rest);
    ExpectVolume(rest, 12 * h, 1e-12);
  }
}

// A roof piece's gable end meeting a wall at 15 degrees, as the page sends
// them (tests/gable_wall_fixture.h). The gable's pentagon is three
// triangles slightly out of one plane; its small triangle took the plane of
// the other small one, 11,000 away, whose offset at the origin agreed while
// it passed 4.4e-3 from the small triangle's corners. The wall was cut along
// that plane and the gable along its own, which left a crack 0.017 wide up
// the corner, wider than the crack closing takes; whether the fill took it
// all the same hung on the outline the simplifier left, which the attribute
// seams decide: with normals, texture coordinates and vertex materials the
// common part kept 8 boundary edges and 2 % too much volume.
TEST(BooleanFoldTest, AGableMeetingAWallAtAnAngleGivesClosedResultsWithConsistentVolumes) {
  const std::vector<Mesh> both{testing::gable_wall_roof(), testing::gable_wall_wall()};
  const Mesh u = result_of(boolean_union(both, kOptions));
  const Mesh common = result_of(boolean_intersect(both, kOptions));
  const Mesh rest = result_of(boolean_subtract(both, kOptions));
  // By classify only: 45,000 from the origin, the area vector sum and the
  // volume about far origins carry rounding beyond the closedness check's
  // bound.
  for (const Mesh* r : {&u, &common, &rest}) {
    Result<MeshStructure> s = build_structure(*r);
    ASSERT_TRUE(s);
    const ClassifyReport report = classify_mesh(*s, true);
    EXPECT_STREQ(watertight_class_text(report.watertightClass), "manifold-watertight");
    EXPECT_EQ(report.boundaryEdgeCount, 0u);
    EXPECT_EQ(report.selfIntersectionCount, 0);
  }
  const double va = testing::mesh_volume(both[0]), vb = testing::mesh_volume(both[1]);
  const double vc = testing::mesh_volume(common);
  EXPECT_GT(vc, 0);
  EXPECT_NEAR(testing::mesh_volume(u) + vc, va + vb, 1e-6 * (va + vb));
  EXPECT_NEAR(testing::mesh_volume(rest) + vc, va, 1e-6 * va);
}

// Two gate wall pieces of neighbouring roundhouse stands (a slab with a
// gate opening each, at 15 degrees to each other), their corners rounded to
// single precision: they touch along one vertical edge only, so the union
// has that edge with two faces of each piece on it. The rounding leaves a
// cut 0.015 mm beside the edge and so a face strip of that width on it; the
// crack closing took the strip for a fold sliver, removed it and filled the
// crack it left over the wrong side (2 boundary edges, 324,000 mm3 too much).
TEST(BooleanFoldTest, PiecesTouchingAlongAnEdgeUniteClosedWithTheirVolumes) {
  const std::vector<TriangleIndices> triangles{
      {2, 4, 3},   {1, 4, 2},   {1, 5, 4},   {0, 5, 1},   {0, 6, 5},   {0, 3, 6},   {3, 7, 2},   {0, 7, 3},
      {10, 11, 12}, {9, 10, 12}, {9, 12, 13}, {8, 9, 13}, {8, 13, 14}, {8, 14, 11}, {11, 10, 15}, {8, 11, 15},
      {0, 1, 9},   {0, 9, 8},   {1, 2, 10},  {1, 10, 9},  {2, 7, 15},  {2, 15, 10}, {7, 0, 8},   {7, 8, 15},
      {3, 4, 12},  {3, 12, 11}, {4, 5, 13},  {4, 13, 12}, {5, 6, 14},  {5, 14, 13}, {6, 3, 11},  {6, 11, 14}};
  Mesh a;
  a.triangles = triangles;
  a.positions = {{11000.0, -19052.55859375, 6000.0},         {5694.01904296875, -21250.369140625, 6000.0},
                 {5694.01904296875, -21250.369140625, 0.0},  {10379.544921875, -19309.560546875, 1.0},
                 {6314.474609375, -20993.3671875, 1.0},      {6314.474609375, -20993.3671875, 5000.0},
                 {10379.544921875, -19309.560546875, 5000.0}, {11000.0, -19052.55859375, 0.0},
                 {11153.0732421875, -19422.111328125, 6000.0}, {5847.09228515625, -21619.919921875, 6000.0},
                 {5847.09228515625, -21619.919921875, 0.0},  {10532.6181640625, -19679.111328125, 1.0},
                 {6467.5478515625, -21362.91796875, 1.0},    {6467.5478515625, -21362.91796875, 5000.0},
                 {10532.6181640625, -19679.111328125, 5000.0}, {11153.0732421875, -19422.111328125, 0.0}};
  Mesh b;
  b.triangles = triangles;
  b.positions = {{15556.349609375, -15556.349609375, 6000.0},  {11000.0, -19052.55859375, 6000.0},
                 {11000.0, -19052.55859375, 0.0},             {15023.5517578125, -15965.1787109375, 1.0},
                 {11532.796875, -18643.728515625, 1.0},       {11532.796875, -18643.728515625, 5000.0},
                 {15023.5517578125, -15965.1787109375, 5000.0}, {15556.349609375, -15556.349609375, 0.0},
                 {15799.853515625, -15873.6904296875, 6000.0}, {11243.5048828125, -19369.900390625, 6000.0},
                 {11243.5048828125, -19369.900390625, 0.0},    {15267.056640625, -16282.5205078125, 1.0},
                 {11776.3017578125, -18961.0703125, 1.0},      {11776.3017578125, -18961.0703125, 5000.0},
                 {15267.056640625, -16282.5205078125, 5000.0}, {15799.853515625, -15873.6904296875, 0.0}};
  const double va = testing::mesh_volume(a), vb = testing::mesh_volume(b);
  for (const bool a_first : {true, false}) {
    SCOPED_TRACE(a_first ? "A first" : "B first");
    const std::vector<Mesh> operands = a_first ? std::vector<Mesh>{a, b} : std::vector<Mesh>{b, a};
    const Mesh r = result_of(boolean_union(operands, kOptions));
    Result<MeshStructure> s = build_structure(r);
    ASSERT_TRUE(s);
    const ClassifyReport report = classify_mesh(*s, false);
    EXPECT_EQ(report.boundaryEdgeCount, 0u);
    EXPECT_EQ(report.nonManifoldEdgeCount, 1u);  // the edge they share
    ExpectClosed(r, 1e-9);
    ExpectVolume(r, va + vb, 1e-9 * (va + vb));
    ExpectVolume(result_of(boolean_subtract(operands, kOptions)), a_first ? va : vb, 1e-9 * va);
    ExpectVolume(result_of(boolean_intersect(operands, kOptions)), 0, 1e-9 * va);
  }
}

TEST(BooleanFoldTest, EmptyListGivesNoMeshAndOneOperandIsCleanedAlone) {
  const Result<std::optional<Mesh>> none = boolean_union({}, kOptions);
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->has_value());

  const std::vector<Mesh> one{unit_cube_at({0, 0, 0})};
  const Mesh cube = result_of(boolean_subtract(one, kOptions));
  EXPECT_EQ(cube.triangles, one[0].triangles);
  EXPECT_EQ(cube.positions, one[0].positions);

  Mesh bare;
  bare.positions = {{1, 2, 3}};
  bare.materials = {Json{{"m", "wood"}}};
  const Mesh back = result_of(boolean_intersect(std::vector<Mesh>{bare}, kOptions));
  EXPECT_EQ(back.positions, bare.positions);
  EXPECT_EQ(back.materials, bare.materials);
}

TEST(BooleanFoldTest, DistantOperands) {
  const Mesh a = unit_cube_at({0, 0, 0});
  const Mesh b = unit_cube_at({5, 0, 0});
  const Mesh u = union_pair(a, b, kOptions);
  std::vector<Point3> expected = corner_positions(b);
  const std::vector<Point3> of_a = corner_positions(a);
  expected.insert(expected.end(), of_a.begin(), of_a.end());
  EXPECT_EQ(corner_positions(u), expected);  // B's triangles before A's
  EXPECT_TRUE(intersect_pair(a, b, kOptions).triangles.empty());
  EXPECT_EQ(corner_positions(subtract_pair(a, b, kOptions)), of_a);
}

// B's groups overlap A's bounds and go through the splitter, which hands
// back a merged pair as the fan of its outline: B's surface, not always its
// own two triangles. A's faces lie beyond B's bounds and come out whole.
TEST(BooleanFoldTest, NestedBoxes) {
  const Mesh a = box_mesh({0, 0, 0}, {4, 4, 4});
  const Mesh b = box_mesh({1, 1.5, 2}, {2, 2.5, 3});
  const std::vector<Point3> of_a = corner_positions(a);

  const Mesh difference = subtract_pair(a, b, kOptions);
  ASSERT_EQ(difference.triangles.size(), 24u);
  const std::vector<Point3> corners = corner_positions(difference);
  EXPECT_EQ(std::vector<Point3>(corners.begin(), corners.begin() + 36), of_a);
  ExpectVolume(difference, 64 - 1, 1e-12);
  ExpectClosed(difference, 1e-12);

  EXPECT_EQ(corner_positions(union_pair(a, b, kOptions)), of_a);
  const Mesh common = intersect_pair(a, b, kOptions);
  EXPECT_EQ(common.triangles.size(), 12u);
  ExpectVolume(common, 1, 1e-12);
  ExpectClosed(common, 1e-12);
}

TEST(BooleanFoldTest, SubtractionReversesBsPiecesAndNegatesTheirNormals) {
  const Mesh a = box_mesh({0, 0, 0}, {4, 4, 4});
  Mesh b = box_mesh({1, 1, 1}, {2, 2, 2});
  b.normals = std::vector<Point3>(8, Point3{0, 0, 1});
  const Mesh r = subtract_pair(a, b, kOptions);
  ASSERT_TRUE(r.normals);
  ASSERT_EQ(r.positions.size(), 72u);
  for (std::size_t v = 36; v < 72; ++v) EXPECT_EQ((*r.normals)[v], (Point3{-0.0, -0.0, -1})) << v;
  // A has no normals: its corners get their triangles' own normals.
  EXPECT_EQ((*r.normals)[0], (Point3{0, 0, -1}));
}

TEST(BooleanFoldTest, FoldOfTenCubes) {
  std::vector<Mesh> cubes;
  for (int i = 0; i < 10; ++i) cubes.push_back(unit_cube_at({0.5 * i, 0.1 * i, 0.05 * i}));
  const Mesh u = result_of(boolean_union(cubes, kOptions));
  ExpectClosed(u, 1e-12);
  // Consecutive cubes overlap in 0.5 x 0.9 x 0.95; others not at all.
  ExpectVolume(u, 10 - 9 * 0.5 * 0.9 * 0.95, 1e-9);
  const Mesh i = result_of(boolean_intersect(std::vector<Mesh>(cubes.begin(), cubes.begin() + 2), kOptions));
  ExpectVolume(i, 0.5 * 0.9 * 0.95, 1e-9);
  const Mesh d = result_of(boolean_subtract(cubes, kOptions));
  ExpectVolume(d, 1 - 0.5 * 0.9 * 0.95, 1e-9);
  ExpectClosed(d, 1e-12);
}

TEST(BooleanFoldTest, InputsAreNotChanged) {
  std::vector<Mesh> operands{unit_cube_at({0, 0, 0}), unit_cube_at({0.5, 0.5, 0.5})};
  operands[1].materials = {Json{{"m", "none"}}};
  const std::vector<Mesh> before = operands;
  (void)result_of(boolean_subtract(operands, kOptions));
  for (std::size_t i = 0; i < operands.size(); ++i) {
    EXPECT_EQ(operands[i].triangles, before[i].triangles);
    EXPECT_EQ(operands[i].positions, before[i].positions);
    EXPECT_EQ(operands[i].materials, before[i].materials);
  }
}

TEST(BooleanFoldTest, StepResultListsFollowTheOperands) {
  Mesh a = unit_cube_at({0, 0, 0});
  Mesh b = unit_cube_at({0.5, 0.5, 0.5});
  a.uvs = std::vector<Uv>(8, Uv{0.25f, 0.75f});
  b.normals = std::vector<Point3>(8, Point3{1, 0, 0});
  const Mesh r = union_pair(a, b, kOptions);
  EXPECT_TRUE(r.normals);
  EXPECT_TRUE(r.uvs);
  EXPECT_FALSE(r.vertex_materials);
  b.vertex_materials = std::vector<std::uint32_t>(8, 0);
  EXPECT_TRUE(union_pair(a, b, kOptions).vertex_materials);
}

TEST(BooleanFoldTest, InvalidOperandsAreRefusedNamingTheOperation) {
  Mesh broken = unit_cube_at({0, 0, 0});
  broken.triangles[3][1] = 8;
  Mesh short_normals = unit_cube_at({0, 0, 0});
  short_normals.normals = std::vector<Point3>(7);
  const struct {
    Result<std::optional<Mesh>> (*op)(std::span<const Mesh>, const BooleanOptions&);
    std::vector<Mesh> operands;
    const char* error;
  } cases[] = {
      {boolean_union, {unit_cube_at({0, 0, 0}), broken},
       "union: mesh 1: triangle 3 has the vertex index 8, not below the position count 8"},
      {boolean_subtract, {short_normals}, "subtract: mesh 0: the normal list has 7 entries for 8 positions"},
  };
  for (const auto& c : cases) {
    const Result<std::optional<Mesh>> r = c.op(c.operands, kOptions);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.error);
  }
}

}  // namespace
}  // namespace tessel
