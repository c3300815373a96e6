// Structure edits: vertex append, corner lookup, triangle split on an edge
// and edge collapse with its choice of replacement vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "simplifier_fixtures.h"
#include "structure/edits.h"

namespace tessel {
namespace {

using fixtures::built;
using fixtures::Ids;
using fixtures::live_count;
using fixtures::mesh_of;
using fixtures::welded_of;

// One arc second, in radians.
constexpr double kArcSecond = std::numbers::pi / (180.0 * 3600.0);

Point3 tilted_z(double angle) { return {std::sin(angle), 0, std::cos(angle)}; }

// The incidence invariant: t stands in welded[w].incident exactly when t is
// live and has a corner on w.
void expect_incidence_consistent(const MeshStructure& s) {
  for (std::uint32_t w = 0; w < s.welded.size(); ++w) {
    for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
      const bool uses = !is_removed(s, t) && (welded_corner(s, t, 0) == w || welded_corner(s, t, 1) == w ||
                                              welded_corner(s, t, 2) == w);
      const auto& incident = s.welded[w].incident;
      EXPECT_EQ(std::count(incident.begin(), incident.end(), t), uses ? 1 : 0) << "vertex " << w << " triangle " << t;
    }
  }
  for (std::uint32_t w = 0; w < s.welded.size(); ++w) {
    for (std::uint32_t k : s.welded[w].sources) {
      EXPECT_EQ(s.vertex_to_welded[k], w);
      EXPECT_EQ(s.positions[k], s.welded[w].position);
    }
  }
}

TEST(StructureEditsTest, AddVertexFillsOnlyThePresentLists) {
  Mesh mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  mesh.normals = std::vector<Point3>(3, {0, 0, 1});
  MeshStructure s = built(mesh);
  const std::uint32_t k = add_vertex(s, {5, 5, 5}, 7u, std::nullopt, Uv{0.5f, 0.5f});
  EXPECT_EQ(k, 3u);
  EXPECT_EQ(s.positions[k], (Point3{5, 5, 5}));
  EXPECT_EQ((*s.normals)[k], (Point3{0, 0, 0}));
  EXPECT_FALSE(s.vertex_materials.has_value());
  EXPECT_FALSE(s.uvs.has_value());
  EXPECT_EQ(s.vertex_to_welded[k], 0u);
  EXPECT_EQ(s.welded.size(), 3u);
}

TEST(StructureEditsTest, CornerForWeldedFindsTheFirstCornerOnTheVertex) {
  // Vertices 0 and 3 weld together; the triangle holds 3 as corner 1.
  MeshStructure s = built(mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}}, {{1, 3, 2}}));
  EXPECT_EQ(corner_for_welded(s, 0, welded_of(s, 0)), std::optional<std::uint32_t>(3));
  EXPECT_EQ(corner_for_welded(s, 0, welded_of(s, 2)), std::optional<std::uint32_t>(2));
  s.welded.push_back({});
  EXPECT_EQ(corner_for_welded(s, 0, static_cast<std::uint32_t>(s.welded.size() - 1)), std::nullopt);
}

// The triangle h = (0,0,0), l = (1,0,0), m = (0,1,0) with loose vertices
// that serve as split points: 3 at x = 0.3, 4 at x = 0.7, 5 far off the
// edge above x = 0.5, 6 at parameter 1e-9 and 7 at 0.999999999.
Mesh split_fixture(TriangleIndices corners) {
  return mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.3, 0, 0}, {0.7, 0, 0}, {0.5, 5, 0}, {1e-9, 0, 0},
                  {0.999999999, 0, 0}},
                 {corners});
}

struct SplitCase {
  const char* name;
  TriangleIndices triangle;  // mesh vertex ids, which equal the welded ids here
  Ids points;
  std::vector<TriangleIndices> expected;  // the new triangles' welded corners
  bool on_edge;  // the used points lie on the edge, so the new triangles face as t did
};

TEST(StructureEditsTest, SplitMakesAFanThroughThePointsInEdgeOrder) {
  const SplitCase cases[] = {
      {"points sorted along the edge", {0, 1, 2}, {4, 3}, {{0, 3, 2}, {3, 4, 2}, {4, 1, 2}}, true},
      {"edge run from l to h keeps the winding", {1, 0, 2}, {3, 4}, {{1, 4, 2}, {4, 3, 2}, {3, 0, 2}}, true},
      {"a point far off the line projects inside", {0, 1, 2}, {5}, {{0, 5, 2}, {5, 1, 2}}, false},
      {"points at the edge's ends are ignored", {0, 1, 2}, {6, 7, 3}, {{0, 3, 2}, {3, 1, 2}}, true},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = built(split_fixture(c.triangle));
    const Point3 before = fixtures::area_normal(s, 0);
    const Ids made = split_triangle_on_edge(s, 0, 0, 1, c.points);
    ASSERT_EQ(made.size(), c.expected.size());
    EXPECT_TRUE(is_removed(s, 0));
    for (std::size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i], 1 + i);
      const TriangleIndices welded = {welded_corner(s, made[i], 0), welded_corner(s, made[i], 1),
                                      welded_corner(s, made[i], 2)};
      EXPECT_EQ(welded, c.expected[i]);
      if (c.on_edge) {
        EXPECT_GT(dot(fixtures::area_normal(s, made[i]), before), 0);
      }
    }
    // Without vertex materials the points' own mesh vertices are used.
    EXPECT_EQ(s.positions.size(), 8u);
    expect_incidence_consistent(s);
  }
}

TEST(StructureEditsTest, SplitThatUsesNoPointChangesNothing) {
  MeshStructure s = built(split_fixture({0, 1, 2}));
  EXPECT_TRUE(split_triangle_on_edge(s, 0, 0, 1, Ids{6, 7}).empty()) << "points at the ends";
  EXPECT_TRUE(split_triangle_on_edge(s, 0, 0, 1, Ids{2, 0, 1}).empty()) << "the triangle's own corners";
  EXPECT_TRUE(split_triangle_on_edge(s, 0, 0, 3, Ids{4}).empty()) << "l is no corner";
  EXPECT_TRUE(split_triangle_on_edge(s, 0, 5, 1, Ids{4}).empty()) << "h is no corner";
  EXPECT_TRUE(split_triangle_on_edge(s, 0, 0, 1, Ids{}).empty()) << "no points";
  EXPECT_EQ(live_count(s), 1u);
  EXPECT_EQ(s.triangles.size(), 1u);
  remove_triangle(s, 0);
  EXPECT_TRUE(split_triangle_on_edge(s, 0, 0, 1, Ids{3}).empty()) << "a removed triangle";
  EXPECT_EQ(s.triangles.size(), 1u);
}

TEST(StructureEditsTest, SplitWithVertexMaterialsAddsBlendedVertices) {
  Mesh mesh = split_fixture({0, 1, 2});
  mesh.vertex_materials = std::vector<std::uint32_t>{4, 5, 6, 9, 9, 9, 9, 9};
  mesh.normals = std::vector<Point3>{{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {}, {}, {}, {}, {}};
  mesh.uvs = std::vector<Uv>{{0, 0}, {1, 0.5f}, {0, 1}, {}, {}, {}, {}, {}};
  MeshStructure s = built(mesh);
  const Ids made = split_triangle_on_edge(s, 0, 0, 1, Ids{3, 4});
  ASSERT_EQ(made.size(), 3u);
  ASSERT_EQ(s.positions.size(), 10u);
  // Vertex 8 stands for point 3 (s = 0.3), vertex 9 for point 4 (s = 0.7).
  EXPECT_EQ(s.triangles[made[0]], (TriangleIndices{0, 8, 2}));
  EXPECT_EQ(s.triangles[made[1]], (TriangleIndices{8, 9, 2}));
  EXPECT_EQ(s.triangles[made[2]], (TriangleIndices{9, 1, 2}));
  EXPECT_EQ(s.vertex_to_welded[8], 3u);
  EXPECT_EQ(s.welded[3].sources, (Ids{3, 8}));
  EXPECT_EQ(s.positions[8], (Point3{0.3, 0, 0}));
  EXPECT_EQ((*s.vertex_materials)[8], 4u);
  EXPECT_EQ((*s.vertex_materials)[9], 4u);
  // Opposite normals blended halfway would be zero; at 0.3 they keep +z.
  EXPECT_EQ((*s.normals)[8], (Point3{0, 0, 1}));
  EXPECT_EQ((*s.normals)[9], (Point3{0, 0, -1}));
  EXPECT_EQ((*s.uvs)[8], (Uv{static_cast<float>(0.3), static_cast<float>(0.3 * 0.5)}));
  expect_incidence_consistent(s);
}

TEST(StructureEditsTest, SplitHalfwayBetweenOppositeNormalsGivesTheZeroNormal) {
  Mesh mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0, 0}}, {{0, 1, 2}});
  mesh.vertex_materials = std::vector<std::uint32_t>(4, 0);
  mesh.normals = std::vector<Point3>{{0, 0, 1}, {0, 0, -1}, {0, 0, 1}, {0, 0, 1}};
  MeshStructure s = built(mesh);
  ASSERT_EQ(split_triangle_on_edge(s, 0, 0, 1, Ids{3}).size(), 2u);
  EXPECT_EQ((*s.normals)[4], (Point3{0, 0, 0}));
}

// A flat fan: keep K = 0 at the origin, remove R = 1 at (1, 0, 0), with the
// edge triangles (K, R, 2) and (R, K, 3), and R's own triangles (R, 4, 2)
// and (R, 3, 4). Mesh vertices from 5 on sit at K's place and weld into it.
Mesh collapse_fixture() {
  return mesh_of({{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {2, 0, 0}},
                 {{0, 1, 2}, {1, 0, 3}, {1, 4, 2}, {1, 3, 4}});
}

TEST(StructureEditsTest, CollapseOfAVertexIntoItselfChangesNothing) {
  MeshStructure s = built(collapse_fixture());
  const auto triangles = s.triangles;
  EXPECT_FALSE(collapse_edge(s, 1, 1));
  EXPECT_EQ(s.triangles, triangles);
  EXPECT_EQ(live_count(s), 4u);
  EXPECT_FALSE(s.welded[1].merged);
}

TEST(StructureEditsTest, CollapseWithoutVertexMaterialsUsesKeepsFirstSource) {
  Mesh mesh = collapse_fixture();
  mesh.positions.push_back({0, 0, 0});  // 5: a second source of K
  MeshStructure s = built(mesh);
  ASSERT_EQ(s.welded[0].sources, (Ids{0, 5}));
  EXPECT_TRUE(collapse_edge(s, 0, 1));
  EXPECT_TRUE(is_removed(s, 0));
  EXPECT_TRUE(is_removed(s, 1));
  EXPECT_EQ(s.triangles[2], (TriangleIndices{0, 4, 2}));
  EXPECT_EQ(s.triangles[3], (TriangleIndices{0, 3, 4}));
  EXPECT_EQ(s.positions.size(), 6u);
  EXPECT_TRUE(s.welded[1].merged);
  EXPECT_TRUE(s.welded[1].sources.empty());
  EXPECT_TRUE(s.welded[1].incident.empty());
  EXPECT_EQ(s.welded[0].position, (Point3{0, 0, 0}));
  EXPECT_EQ(grid_find(s.grid, {1, 0, 0}), std::nullopt) << "the merged vertex leaves the grid";
  expect_incidence_consistent(s);
}

// K's extra sources (mesh vertices 5, 6, ...) with their attributes, and R's
// material 0, normal +z and texture coordinates u = x, v = y over the fan,
// so that the coordinates interpolated at K are (0, 0).
struct Source {
  std::uint32_t material;
  Point3 normal;
  Uv uv;
};

Mesh attributed_collapse(const std::vector<Source>& keep_sources) {
  Mesh mesh = collapse_fixture();
  mesh.vertex_materials = std::vector<std::uint32_t>(5, 0);
  mesh.normals = std::vector<Point3>(5, {0, 0, 1});
  mesh.uvs = std::vector<Uv>();
  for (const Point3& p : mesh.positions) mesh.uvs->push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
  (*mesh.vertex_materials)[0] = 9;  // K's own vertex never matches
  for (const Source& source : keep_sources) {
    mesh.positions.push_back({0, 0, 0});
    mesh.vertex_materials->push_back(source.material);
    mesh.normals->push_back(source.normal);
    mesh.uvs->push_back(source.uv);
  }
  return mesh;
}

TEST(StructureEditsTest, CollapseChoosesTheReplacementBySourceAttributes) {
  struct Case {
    const char* name;
    std::vector<Source> keep_sources;
    std::uint32_t expected;  // the mesh vertex at R's corners afterwards
  };
  const Point3 half_second = tilted_z(0.5 * kArcSecond), two_seconds = tilted_z(2 * kArcSecond);
  const Case cases[] = {
      {"full match", {{0, {0, 0, 1}, {0, 0}}}, 5},
      {"full match preferred to an earlier one without texture match",
       {{0, {0, 0, 1}, {0.5f, 0.5f}}, {0, {0, 0, 1}, {0, 0}}},
       6},
      {"material and a normal within a second of arc, other texture", {{0, half_second, {0.5f, 0.5f}}}, 5},
      {"another material", {{1, {0, 0, 1}, {0, 0}}}, 6},
      {"normals two seconds of arc apart", {{0, two_seconds, {0, 0}}}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = built(attributed_collapse(c.keep_sources));
    const std::size_t vertices = s.positions.size();
    ASSERT_TRUE(collapse_edge(s, 0, 1));
    EXPECT_EQ(s.triangles[2][0], c.expected);
    EXPECT_EQ(s.triangles[3][0], c.expected);
    if (c.expected >= vertices) {
      ASSERT_EQ(s.positions.size(), vertices + 1);
      EXPECT_EQ(s.positions[c.expected], (Point3{0, 0, 0}));
      EXPECT_EQ((*s.vertex_materials)[c.expected], 0u);
      EXPECT_EQ((*s.normals)[c.expected], (Point3{0, 0, 1}));
      EXPECT_NEAR((*s.uvs)[c.expected][0], 0, 1e-12);
      EXPECT_NEAR((*s.uvs)[c.expected][1], 0, 1e-12);
      EXPECT_EQ(s.welded[0].sources.back(), c.expected);
      EXPECT_EQ(s.vertex_to_welded[c.expected], 0u);
    } else {
      EXPECT_EQ(s.positions.size(), vertices);
    }
    expect_incidence_consistent(s);
  }
}

TEST(StructureEditsTest, CollapseTakesTheRemovedCornersCoordinatesInAThinTriangle) {
  // R's only moving triangle is (R, 3, 4) with R = (1, 0), 3 = (3, 0) and
  // 4 = (2, h); its texture coordinates are (7, 7), (3, 0) and (2, h). In the
  // sound triangle (h = 1) their affine map gives (9, 10.5) at K = (0, 0).
  struct Case {
    const char* name;
    double height;
    Uv expected;
  };
  const Case cases[] = {
      {"sound triangle: interpolated at K", 1.0, {9, 10.5f}},
      {"twice the area below 1e-3 x the squared longest edge", 0.001, {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0.5, -1, 0}, {3, 0, 0}, {2, c.height, 0}}, {{1, 0, 2}, {1, 3, 4}});
    mesh.vertex_materials = std::vector<std::uint32_t>{1, 0, 0, 0, 0};
    mesh.normals = std::vector<Point3>(5, {0, 0, 1});
    mesh.uvs = std::vector<Uv>();
    for (const Point3& p : mesh.positions) mesh.uvs->push_back({static_cast<float>(p.x), static_cast<float>(p.y)});
    (*mesh.uvs)[1] = {7, 7};
    MeshStructure s = built(mesh);
    ASSERT_TRUE(collapse_edge(s, 0, 1));
    ASSERT_EQ(s.positions.size(), 6u) << "K's only source has another material";
    EXPECT_EQ(s.triangles[1][0], 5u);
    EXPECT_NEAR((*s.uvs)[5][0], c.expected[0], 1e-5);
    EXPECT_NEAR((*s.uvs)[5][1], c.expected[1], 1e-5);
  }
}

}  // namespace
}  // namespace tessel
