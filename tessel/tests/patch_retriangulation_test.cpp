// Planar patch re-triangulation, the simplifier's mode 1: flat patches
// around a vertex are re-triangulated without it when that saves triangles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "simplifier/simplifier.h"
#include "simplifier_fixtures.h"

namespace tessel {
namespace {

using fixtures::built;
using fixtures::live_count;
using fixtures::mesh_of;

SimplifyOptions planar(std::optional<std::uint64_t> max_iterations = std::nullopt) {
  SimplifyOptions options;
  options.mode = kSimplifyModePlanar;
  options.max_iterations = max_iterations;
  return options;
}

std::uint64_t simplify(MeshStructure& s, const SimplifyOptions& options) {
  Simplifier simplifier = new_simplifier(s);
  return run_simplifier(simplifier, options);
}

// The rectangle [0, 2] x [0, 1] of three triangles with the vertex M = 1 on
// its bottom side, at (1, dy).
Mesh rectangle_with_side_vertex(double dy) {
  return mesh_of({{0, 0, 0}, {1, dy, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {{0, 1, 4}, {1, 2, 3}, {1, 3, 4}});
}

// Every live triangle faces along n.
void expect_facing(const MeshStructure& s, Point3 n) {
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (!is_removed(s, t)) {
      EXPECT_GT(dot(fixtures::area_normal(s, t), n), 0) << "triangle " << t;
    }
  }
}

// The total area of the live triangles.
double live_area(const MeshStructure& s) {
  double area = 0;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (!is_removed(s, t)) area += length(fixtures::area_normal(s, t)) / 2;
  }
  return area;
}

TEST(PatchRetriangulationTest, FlatPatchesLoseTheirInnerAndStraightSideVertices) {
  struct Case {
    const char* name;
    Mesh mesh;
    std::uint64_t live;
    std::vector<std::uint32_t> gone;  // mesh vertices that no live triangle uses afterwards
  };
  const Case cases[] = {
      {"a hexagon of 6 around its centre", fixtures::hexagon_fan(), 4, {0}},
      {"a rectangle of 3 with a vertex on a side", rectangle_with_side_vertex(0), 2, {1}},
      {"a square of 2: its corners turn", mesh_of({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}), 2,
       {}},
      {"a closed box of 12", fixtures::grid_box(1), 12, {}},
      {"the vertex 4e-6 off the chord, beyond the weld tolerance", rectangle_with_side_vertex(4e-6), 3, {}},
      {"the side bending by 2e-3 radians", rectangle_with_side_vertex(1e-3), 3, {}},
      {"a single triangle", mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = built(c.mesh);
    const double area = live_area(s);
    EXPECT_EQ(simplify(s, planar()), c.live);
    EXPECT_EQ(live_count(s), c.live);
    EXPECT_NEAR(live_area(s), area, 1e-12);
    for (std::uint32_t k : c.gone) EXPECT_TRUE(s.welded[s.vertex_to_welded[k]].incident.empty()) << "vertex " << k;
    const Mesh out = structure_to_mesh(s);
    EXPECT_EQ(out.positions.size(), c.mesh.positions.size() - c.gone.size());
  }
}

TEST(PatchRetriangulationTest, NewTrianglesFaceAlongThePatch) {
  for (const double side : {1.0, -1.0}) {
    SCOPED_TRACE(side);
    Mesh mesh = fixtures::hexagon_fan();
    if (side < 0) {
      for (TriangleIndices& t : mesh.triangles) std::swap(t[1], t[2]);
    }
    MeshStructure s = built(mesh);
    EXPECT_EQ(simplify(s, planar()), 4u);
    expect_facing(s, {0, 0, side});
  }
}

TEST(PatchRetriangulationTest, CornersKeepTheirMeshVerticesAndAttributes) {
  Mesh mesh = rectangle_with_side_vertex(0);
  // Vertex 5 duplicates corner 3 with another normal. The patch's first
  // triangle at that corner, (1, 2, 5), uses 5, so the new triangles do too.
  mesh.positions.push_back({2, 1, 0});
  mesh.triangles[1] = {1, 2, 5};
  mesh.materials = {Json::parse(R"({"m":"a"})")};
  mesh.vertex_materials = std::vector<std::uint32_t>(6, 0);
  mesh.normals = std::vector<Point3>(6, {0, 0, 1});
  (*mesh.normals)[5] = {0, 1, 0};
  MeshStructure s = built(mesh);
  EXPECT_EQ(simplify(s, planar()), 2u);
  const Mesh out = structure_to_mesh(s);
  ASSERT_EQ(out.positions.size(), 4u) << "the side vertex and vertex 3 are no longer used";
  ASSERT_TRUE(out.normals.has_value());
  EXPECT_EQ(std::count(out.normals->begin(), out.normals->end(), Point3{0, 1, 0}), 1) << "vertex 5 stays, 3 goes";
}

TEST(PatchRetriangulationTest, PatchesThatCannotBeReplacedStay) {
  struct Case {
    const char* name;
    Mesh mesh;
  };
  Mesh two_classes = rectangle_with_side_vertex(0);
  two_classes.materials = {Json::parse(R"({"m":"a"})"), Json::parse(R"({"m":"b"})")};
  two_classes.vertex_materials = std::vector<std::uint32_t>{0, 0, 0, 1, 0};
  // Two flat fans that meet only at the centre (0, 0): one plane group, two
  // boundary loops. Their side corners turn, so nothing else changes.
  Mesh bowtie = mesh_of({{0, 0, 0}, {1, -1, 0}, {1, 0, 0}, {0.5, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, {-0.5, -1, 0}},
                        {{0, 1, 2}, {0, 2, 3}, {0, 4, 5}, {0, 5, 6}});
  const Case cases[] = {
      {"two material classes in the patch", two_classes},
      {"a plane group in two pieces", bowtie},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = built(c.mesh);
    const auto triangles = s.triangles;
    EXPECT_EQ(simplify(s, planar()), c.mesh.triangles.size());
    EXPECT_EQ(s.triangles, triangles);
  }
}

TEST(PatchRetriangulationTest, AnOutlineWithoutEarsInEitherOrientationStays) {
  // A full fan whose rim of 7 winds twice around the centre: its outline
  // crosses itself and the ear clipper finds no ear, forwards or backwards.
  std::vector<Point3> positions = {{0, 0, 0}};
  const int rim = 7;
  for (int i = 0; i < rim; ++i) {
    const double a = 4 * std::numbers::pi * i / rim;
    const double r = 1 + 0.1 * i / rim;
    positions.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  std::vector<TriangleIndices> triangles;
  for (std::uint32_t i = 0; i < rim; ++i) triangles.push_back({0, 1 + i, 1 + (i + 1) % rim});
  MeshStructure s = built(mesh_of(positions, triangles));
  const auto before = s.triangles;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(simplify(s, planar()), 7u);
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.triangles, before);
  EXPECT_NE(diagnostics.find("triangulatePolygon: no ear clipping found for a 7-vertex outline"), std::string::npos);
}

TEST(PatchRetriangulationTest, MaxIterationsOneAllowsOneCollapsePassAndOneSweep) {
  // A flat 4 x 5 grid needs a second sweep to come down to 2 triangles.
  const Mesh mesh = fixtures::flat_grid(4, 5);
  MeshStructure once = built(mesh);
  MeshStructure full = built(mesh);
  EXPECT_EQ(simplify(once, planar(1)), 3u);
  EXPECT_EQ(simplify(full, planar()), 2u);
}

TEST(PatchRetriangulationTest, ClosedBoxesWithSubdividedFacesComeBackToTwelveTriangles) {
  for (const int n : {2, 3, 5}) {
    SCOPED_TRACE(n);
    MeshStructure s = built(fixtures::grid_box(n, 2, 1, 0.5));
    SimplifyOptions options = planar();
    options.max_iterations = 1000;
    const std::uint64_t live = simplify(s, options);
    const Mesh out = structure_to_mesh(s);
    fixtures::expect_closed(out);
    EXPECT_NEAR(fixtures::signed_volume(out), 1.0, 1e-12);
    EXPECT_EQ(live, 12u);
  }
}

}  // namespace
}  // namespace tessel
