// The simplifier's set-up, options and collapse passes, and its attribute
// checks (material classes, affine texture mapping).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "simplifier/simplifier.h"
#include "simplifier_fixtures.h"

namespace tessel {
namespace {

using fixtures::built;
using fixtures::Ids;
using fixtures::live_count;
using fixtures::mesh_of;

SimplifyOptions collapse_only() { return SimplifyOptions{}; }

std::uint64_t simplify(MeshStructure& s, const SimplifyOptions& options) {
  Simplifier simplifier = new_simplifier(s);
  return run_simplifier(simplifier, options);
}

TEST(SimplifierTest, MaterialClassesFollowTheCompactJsonText) {
  Mesh mesh;
  mesh.materials = {Json::parse(R"({"m":"oak","x":1})"), Json::parse(R"({"x":1,"m":"oak"})"),
                    Json::parse(R"({ "m" : "oak", "x" : 1 })"), Json(7), Json("oak")};
  MeshStructure s = built(mesh);
  const Simplifier simplifier = new_simplifier(s);
  EXPECT_EQ(simplifier.material_classes, (Ids{0, 1, 0, 2, 3}));
  EXPECT_EQ(simplifier.start_count, 0u);
  EXPECT_EQ(simplifier.max_error, 1e-5);
  EXPECT_EQ(simplifier.cos_limit, 1.0);
}

TEST(SimplifierTest, CosineLimitComesFromTheErrorOrTheAngle) {
  struct Case {
    const char* name;
    std::optional<double> max_error;
    std::optional<double> angle;
    double cos_limit;
  };
  const Case cases[] = {
      {"defaults", std::nullopt, std::nullopt, 1 - 1e-5 * 1e-5 / 2},
      {"max_error 0.01", 0.01, std::nullopt, 1 - 0.01 * 0.01 / 2},
      {"an angle of 60 degrees", std::nullopt, 60.0, std::cos(60.0 * std::numbers::pi / 180)},
      {"an angle of 0 changes nothing", std::nullopt, 0.0, 1 - 1e-5 * 1e-5 / 2},
      {"a negative angle changes nothing", std::nullopt, -5.0, 1 - 1e-5 * 1e-5 / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = built(fixtures::grid_box(1));
    Simplifier simplifier = new_simplifier(s);
    SimplifyOptions options;
    options.max_error = c.max_error;
    options.max_normal_angle = c.angle;
    run_simplifier(simplifier, options);
    EXPECT_EQ(simplifier.cos_limit, c.cos_limit);
  }
  // A given max_error stays for later runs of the same simplifier.
  MeshStructure s = built(fixtures::grid_box(1));
  Simplifier simplifier = new_simplifier(s);
  SimplifyOptions first;
  first.max_error = 0.01;
  run_simplifier(simplifier, first);
  run_simplifier(simplifier, SimplifyOptions{});
  EXPECT_EQ(simplifier.cos_limit, 1 - 0.01 * 0.01 / 2);
}

TEST(SimplifierTest, TargetsAndPassLimits) {
  // A flat 25 x 20 grid of 1000 triangles: its interior collapses freely.
  struct Case {
    const char* name;
    SimplifyOptions options;
    std::uint64_t at_most;
    std::uint64_t at_least;
  };
  SimplifyOptions no_pass;
  no_pass.max_iterations = 0;
  no_pass.mode = kSimplifyModePlanar;
  SimplifyOptions at_target;
  at_target.target_count = 1000;
  SimplifyOptions count_wins;
  count_wins.target_count = 900;
  count_wins.target_ratio = 0.1;
  SimplifyOptions half;
  half.target_ratio = 0.5;
  SimplifyOptions beyond;
  beyond.target_ratio = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"max_iterations 0: no pass, no sweep", no_pass, 1000, 1000},
      {"already at the target", at_target, 1000, 1000},
      {"target_count wins over target_ratio", count_wins, 900, 890},
      {"target_ratio 0.5 of 1000", half, 500, 490},
      {"a target beyond the u64 range", beyond, 1000, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = built(fixtures::flat_grid(25, 20));
    const auto triangles = s.triangles;
    const std::uint64_t live = simplify(s, c.options);
    EXPECT_EQ(live, live_count(s));
    EXPECT_LE(live, c.at_most);
    EXPECT_GE(live, c.at_least);
    if (c.at_least == 1000) {
      EXPECT_EQ(s.triangles, triangles);
    }
  }
}

TEST(SimplifierTest, ACollapseOnlyRunKeepsClosedBoxesAndBoundaries) {
  struct Case {
    const char* name;
    Mesh mesh;
    std::uint64_t live;
  };
  const Case cases[] = {
      {"a closed box of 12: every collapse turns a normal", fixtures::grid_box(1), 12},
      {"a 2 x 2 grid: the interior vertex has only boundary neighbours", fixtures::flat_grid(2, 2), 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = built(c.mesh);
    EXPECT_EQ(simplify(s, collapse_only()), c.live);
    EXPECT_EQ(s.removals_total, 0u);
  }
}

TEST(SimplifierTest, SubdividedClosedBoxesStayClosedWithTheirVolume) {
  for (const std::uint8_t mode : {std::uint8_t{0}, kSimplifyModePlanar}) {
    SCOPED_TRACE(static_cast<int>(mode));
    MeshStructure s = built(fixtures::grid_box(6, 1, 2, 3));
    SimplifyOptions options;
    options.mode = mode;
    const std::uint64_t live = simplify(s, options);
    EXPECT_LT(live, 6u * 72u);
    const Mesh out = structure_to_mesh(s);
    EXPECT_EQ(out.triangles.size(), live);
    fixtures::expect_closed(out);
    EXPECT_NEAR(fixtures::signed_volume(out), 6.0, 1e-9);
  }
}

// Two interior vertices i = (0, 0) and d = (1, 0) with closed fans; the
// triangle (i, d, p) on their edge is degenerate when p = (2, 0).
Mesh two_fans(Point3 p) {
  return mesh_of({{0, 0, 0}, {1, 0, 0}, p, {1, 2, 0}, {-1, 0, 0}, {0.5, -1, 0}, {1.5, -1, 0}},
                 {{0, 1, 2}, {1, 0, 5}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {1, 5, 6}, {1, 6, 2}});
}

TEST(SimplifierTest, AnEdgeWithADegenerateTriangleIsNotCollapsed) {
  MeshStructure sound = built(two_fans({2, 0.5, 0}));
  EXPECT_EQ(simplify(sound, collapse_only()), 5u);
  EXPECT_TRUE(sound.welded[1].merged);
  MeshStructure flat = built(two_fans({2, 0, 0}));
  EXPECT_EQ(simplify(flat, collapse_only()), 7u);
  EXPECT_FALSE(flat.welded[1].merged);
}

// A flat fan around d = (0, 0) whose corners go round at 0, 90, 180 and
// 270 degrees, back to 265 and on to 360: the sliver (d, 270, 265) lies
// folded over its neighbour (d, 180, 270), facing down; the fan is closed
// and consistently oriented. The fan of i = (1, 0), d's neighbour at 0
// degrees, is closed through a corner above the plane, so that moving i
// onto d turns its triangles away.
Mesh fan_with_folded_sliver() {
  const double back = 265 * std::numbers::pi / 180;
  return mesh_of(
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {std::cos(back), std::sin(back), 0}, {2, 0, 1}},
      {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 1}, {1, 6, 2}, {1, 5, 6}});
}

TEST(SimplifierTest, ACollapseThatWouldMoveAFoldedSliverWaits) {
  // Moving d onto i keeps every moving triangle's facing, the sliver's
  // reversed one too, and would widen the fold into an overlap; every other
  // collapse turns a triangle over or away.
  MeshStructure s = built(fan_with_folded_sliver());
  EXPECT_EQ(simplify(s, collapse_only()), 7u);
  EXPECT_FALSE(s.welded[0].merged);
  EXPECT_FALSE(s.welded[1].merged);
}

// A flat 3 x 2 grid: vertices 5 = (1, 1) and 6 = (2, 1) are its only
// interior ones, so the edge 5-6 is the only candidate.
TEST(SimplifierTest, VertexMaterialsRefuseEdgesWhoseFansMixClasses) {
  struct Case {
    const char* name;
    bool materials;
    std::optional<std::uint32_t> odd_vertex;  // carries material 1, the rest 0
    std::uint64_t live;
  };
  const Case cases[] = {
      {"without vertex materials", false, std::nullopt, 10},
      {"one class", true, std::nullopt, 10},
      {"a second class in the fan of 5", true, 0, 12},
      {"a second class outside both fans", true, 3, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh = fixtures::flat_grid(3, 2);
    mesh.materials = {Json::parse(R"({"m":"a"})"), Json::parse(R"({"m":"b"})")};
    if (c.materials) {
      mesh.vertex_materials = std::vector<std::uint32_t>(mesh.positions.size(), 0);
      if (c.odd_vertex) (*mesh.vertex_materials)[*c.odd_vertex] = 1;
    }
    MeshStructure s = built(mesh);
    EXPECT_EQ(simplify(s, collapse_only()), c.live);
  }
}

TEST(SimplifierTest, PlanesOfDifferentClassesMeetingAtAVertexDoNotRefuseIt) {
  // Each face of the box has its own material; faces meet along creases.
  auto box = [](bool per_face) {
    Mesh mesh = fixtures::grid_box(3);
    if (per_face) {
      mesh.materials = {Json(0), Json(1), Json(2), Json(3), Json(4), Json(5)};
      mesh.vertex_materials = std::vector<std::uint32_t>();
      for (std::uint32_t k = 0; k < mesh.positions.size(); ++k) mesh.vertex_materials->push_back(k / 16);
    }
    return mesh;
  };
  MeshStructure plain = built(box(false));
  MeshStructure classes = built(box(true));
  const std::uint64_t live = simplify(plain, collapse_only());
  EXPECT_LT(live, 108u);
  EXPECT_EQ(simplify(classes, collapse_only()), live);
}

// A flat 2 x 2 grid with coordinates u = 0.1 x, v = 0.2 y; `corner`
// replaces those of the corner (2, 2), which is none of the fit's three
// reference records (0, 0), (1, 0) and (1, 1).
MeshStructure textured_grid(Uv corner, Json material) {
  Mesh mesh = fixtures::flat_grid(2, 2);
  mesh.materials = {std::move(material)};
  mesh.vertex_materials = std::vector<std::uint32_t>(mesh.positions.size(), 0);
  mesh.uvs = std::vector<Uv>();
  for (const Point3& p : mesh.positions) mesh.uvs->push_back({static_cast<float>(0.1 * p.x), static_cast<float>(0.2 * p.y)});
  (*mesh.uvs)[8] = corner;
  return built(mesh);
}

TEST(SimplifierTest, TextureCoordinatesMustBeAffineOverTheGroup) {
  // The largest |v| is 0.4, so v may stray by max(1e-4 x 0.4, 1e-5) = 4e-5.
  const Json textured = Json::parse(R"({"m":"a","texture":"wood.png"})");
  struct Case {
    const char* name;
    Uv corner;
    Json material;
    bool agree;
  };
  const Case cases[] = {
      {"affine", {0.2f, 0.4f}, textured, true},
      {"within the tolerance", {0.2f, 0.40003f}, textured, true},
      {"beyond the tolerance", {0.2f, 0.40006f}, textured, false},
      {"beyond the tolerance in u", {0.20004f, 0.4f}, textured, false},
      {"no texture member", {0.9f, 0.9f}, Json::parse(R"({"m":"a"})"), true},
      {"an empty texture", {0.9f, 0.9f}, Json::parse(R"({"texture":""})"), true},
      {"a texture that is no string", {0.9f, 0.9f}, Json::parse(R"({"texture":3})"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = textured_grid(c.corner, c.material);
    Simplifier simplifier = new_simplifier(s);
    Ids all(s.triangles.size());
    for (std::uint32_t t = 0; t < all.size(); ++t) all[t] = t;
    EXPECT_EQ(group_attributes_agree(simplifier, all), c.agree);
  }
}

TEST(SimplifierTest, ATextureSeamFailsTheAffineCheck) {
  // Two triangles over the unit square whose shared edge has its own
  // coordinates on each side.
  Mesh mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
  mesh.materials = {Json::parse(R"({"texture":"t"})")};
  mesh.vertex_materials = std::vector<std::uint32_t>(6, 0);
  mesh.uvs = std::vector<Uv>{{0, 0}, {1, 0}, {0, 1}, {0.5f, 0}, {1, 1}, {0, 1}};
  MeshStructure s = built(mesh);
  Simplifier simplifier = new_simplifier(s);
  EXPECT_FALSE(group_attributes_agree(simplifier, Ids{0, 1}));
  EXPECT_TRUE(group_attributes_agree(simplifier, Ids{0}));
}

TEST(SimplifierTest, TextureCheckOfRecordsWithoutExtentAnswersTrue) {
  // The same two triangles shrunk below 1e-9: no reference records exist.
  Mesh mesh = mesh_of({{0, 0, 0}, {1e-10, 0, 0}, {0, 1e-10, 0}, {1e-10, 1e-10, 0}}, {{0, 1, 2}, {1, 3, 2}});
  mesh.materials = {Json::parse(R"({"texture":"t"})")};
  mesh.vertex_materials = std::vector<std::uint32_t>(4, 0);
  mesh.uvs = std::vector<Uv>{{0, 0}, {1, 0}, {0, 1}, {5, 9}};
  MeshStructure s = built(mesh);
  Simplifier simplifier = new_simplifier(s);
  EXPECT_TRUE(group_attributes_agree(simplifier, Ids{0, 1}));
}

TEST(SimplifierTest, MaterialIndicesBeyondTheTable) {
  // Table: 0 = {"m":"a"}, 1 = 7. Index 7 lies beyond it and names the
  // material whose text is "7"; index 8 names nothing and matches only 8.
  struct Case {
    const char* name;
    std::uint32_t first, second;
    bool agree;
  };
  const Case cases[] = {
      {"7 is the class of the material 7", 1, 7, true},
      {"8 matches no material", 0, 8, false},
      {"8 matches itself", 8, 8, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    mesh.materials = {Json::parse(R"({"m":"a"})"), Json(7)};
    mesh.vertex_materials = std::vector<std::uint32_t>{c.first, c.second, c.second};
    MeshStructure s = built(mesh);
    Simplifier simplifier = new_simplifier(s);
    EXPECT_EQ(group_attributes_agree(simplifier, Ids{0}), c.agree);
  }
}

TEST(SimplifierTest, TextureSamplesPairPlaneCoordinatesWithExactTextureCoordinates) {
  Mesh mesh = mesh_of({{2, 3, 7}, {1, 1, 1}}, {});
  mesh.uvs = std::vector<Uv>{{0.25f, 0.5f}, {0.1f, -2}};
  MeshStructure s = built(mesh);
  std::vector<TextureSample> samples;
  texture_frame_samples(Ids{}, s, {1, 0, 0}, {0, 1, 0}, samples);
  EXPECT_TRUE(samples.empty());
  texture_frame_samples(Ids{0, 1}, s, {1, 0, 0}, {0, 1, 0}, samples);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].a, 2);
  EXPECT_EQ(samples[0].b, 3);
  EXPECT_EQ(samples[0].u, 0.25);
  EXPECT_EQ(samples[0].v, 0.5);
  EXPECT_EQ(samples[1].u, 0.10000000149011612);
  EXPECT_EQ(samples[1].v, -2);
}

TEST(SimplifierTest, PlaneGroupsAndFrames) {
  // Three faces of the unit cube around the corner (1, 1, 1), mesh vertex 7.
  MeshStructure s = built(fixtures::grid_box(1));
  Ids around;
  for (std::uint32_t t : s.welded[s.vertex_to_welded[7]].incident) around.push_back(t);
  TriangleNormals normals;
  normals.extend(s);
  PlaneGroups groups;
  EXPECT_TRUE(plane_groups(s, normals, around, 1 - 1e-10, groups));
  EXPECT_EQ(groups.size(), 3u);
  std::size_t members = 0;
  for (std::size_t g = 0; g < groups.size(); ++g) members += groups.triangles(g).size();
  EXPECT_EQ(members, around.size());
  EXPECT_TRUE(plane_groups(s, normals, around, -1, groups));
  EXPECT_EQ(groups.size(), 1u);

  for (const Point3 n : {Point3{0, 0, 1}, Point3{1, 0, 0}, Point3{0, -1, 0}, normalize(Point3{1, 2, 3})}) {
    const PlaneAxes axes = plane_frame(n);
    EXPECT_NEAR(length(axes.u), 1, 1e-15);
    EXPECT_NEAR(dot(axes.u, n), 0, 1e-15);
    EXPECT_NEAR(dot(axes.v, n), 0, 1e-15);
    EXPECT_NEAR(dot(cross(axes.u, axes.v), n), 1, 1e-15);
  }
}

}  // namespace
}  // namespace tessel
