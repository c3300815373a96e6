// The boolean fold's post passes: the simplification of a grown step result
// and the final clean-up (weld, repair, duplicate removal, crack closing,
// simplification), the same whatever the number of threads.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <optional>
#include <string>

#include "boolean/pair_steps.h"
#include "boolean_fixtures.h"
#include "fixer/boolean_post_passes.h"
#include "simplifier_fixtures.h"

namespace tessel {
namespace {

using fixtures::mesh_of;

// A flat 10 x 10 grid of 200 triangles, plus `extra` loose triangles.
Mesh grid_and_loose(int extra) {
  // 11 x 11 vertices one unit apart, so the grid ends at x = 10.
  Mesh mesh = fixtures::flat_grid(10, 10);
  for (int i = 0; i < extra; ++i) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    // Loose triangle i spans x to x + 1 and the next starts at x + 2: the first covers 20 to 21,
    // the second 22 to 23. They touch neither the grid nor each other, so welding cannot join
    // them.
    const double x = 20 + 2 * i;
    mesh.positions.insert(mesh.positions.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
    mesh.triangles.push_back({base, base + 1, base + 2});
  }
  return mesh;
}

TEST(SimplifierPostPassesTest, OnlyAGrownResultIsSimplified) {
  struct Case {
    const char* name;
    int extra;
    std::uint64_t input_triangles;
    bool simplified;
  };
  // Two conditions are told apart here. With an input count of 0 the growth ratio cannot refuse,
  // so the first case rests on the size floor alone. The other two have 201 triangles and differ
  // only in the ratio: 1.1 x 182 = 200.2 lies below 201.
  const Case cases[] = {
      {"200 triangles are never simplified", 0, 0, false},
      {"201 from 182: 1.1 x 182 < 201", 1, 182, true},
      {"201 from 183: 1.1 x 183 = 201.3", 1, 183, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh mesh = grid_and_loose(c.extra);
    const Result<std::optional<Mesh>> result = simplify_if_grown(mesh, c.input_triangles);
    ASSERT_TRUE(result.ok());
    // An empty optional means the mesh was left as it is, which is not an error. The assertion
    // must stop the test here, because the next check dereferences the optional.
    ASSERT_EQ(result->has_value(), c.simplified);
    if (c.simplified) {
      // The third is the loose triangle. Getting down to 2 also takes the vertices along the
      // grid's straight border, not just the interior ones.
      EXPECT_EQ((*result)->triangles.size(), 3u) << "the grid becomes 2 triangles";
    }
  }
}

TEST(SimplifierPostPassesTest, AMeshWithoutTrianglesHasNoCleanedForm) {
  Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}};
  mesh.materials = {Json::parse(R"({"m":"steel"})")};
  const Result<std::optional<Mesh>> result = clean_boolean_result(mesh);
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(result->has_value());
}

TEST(SimplifierPostPassesTest, ACleanUpThatRemovesEverythingStillAnswersAMesh) {
  // The corners 0, 1 and 3 lie on one line, so the only triangle has no area. Unlike a mesh that
  // starts without triangles, this one must give a filled optional.
  const Result<std::optional<Mesh>> result = clean_boolean_result(mesh_of({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {{0, 1, 2}}));
  ASSERT_TRUE(result.ok());
  ASSERT_TRUE(result->has_value());
  EXPECT_TRUE((*result)->triangles.empty());
}

TEST(SimplifierPostPassesTest, TheCleanUpWeldsRepairsDeduplicatesAndSimplifies) {
  // A 2 x 1 x 0.5 box with 4 x 4 faces, as loose triangles; then a repeated
  // triangle and, on the top face's edge at y = 1, a cap.
  Mesh mesh = fixtures::grid_box(4, 2, 1, 0.5);
  // Each of the 192 triangles gets three positions of its own, copied exactly, so only welding by
  // position can reconnect them.
  Mesh loose;
  for (const TriangleIndices& t : mesh.triangles) {
    const auto base = static_cast<std::uint32_t>(loose.positions.size());
    for (std::uint32_t k : t) loose.positions.push_back(mesh.positions[k]);
    loose.triangles.push_back({base, base + 1, base + 2});
  }
  // If the copy survived, its edges would have more than two triangles and the closedness check
  // would fail.
  loose.triangles.push_back(loose.triangles[5]);
  // The top face's triangle (0.5, 0.75)-(1, 1)-(0.5, 1) gets the apex (0.75,
  // 1) on its edge along y = 1: split it into two plus the flat cap.
  const auto base = static_cast<std::uint32_t>(loose.positions.size());
  loose.positions.insert(loose.positions.end(), {{0.5, 0.75, 0.5}, {1, 1, 0.5}, {0.75, 1, 0.5}, {0.5, 1, 0.5}});
  std::uint32_t replaced = 0;
  for (std::uint32_t t = 0; t < loose.triangles.size(); ++t) {
    const TriangleIndices& c = loose.triangles[t];
    // Exact comparison works because quarter steps of 2 and 1 have exact doubles. The corners must
    // also come in this order, since rotations are not tried.
    if (loose.positions[c[0]] == loose.positions[base] && loose.positions[c[1]] == loose.positions[base + 1] &&
        loose.positions[c[2]] == loose.positions[base + 3]) {
      replaced = t;
    }
  }
  // 0 can stand for "not found" because triangle 0 lies on the bottom face.
  ASSERT_NE(replaced, 0u);
  loose.triangles[replaced] = {base, base + 1, base + 2};
  loose.triangles.push_back({base, base + 2, base + 3});
  // The cap keeps the surface closed: it runs base + 2 to base + 1 and base + 3 to base + 2
  // against the two halves, and base + 1 to base + 3 in place of the replaced triangle's edge.
  loose.triangles.push_back({base + 2, base + 1, base + 3});

  const Result<std::optional<Mesh>> result = clean_boolean_result(loose);
  ASSERT_TRUE(result.ok());
  ASSERT_TRUE(result->has_value());
  const Mesh& cleaned = **result;
  // The least a box can have: 2 triangles on each of 6 faces, and 8 shared corners.
  EXPECT_EQ(cleaned.triangles.size(), 12u);
  EXPECT_EQ(cleaned.positions.size(), 8u);
  fixtures::expect_closed(cleaned);
  EXPECT_NEAR(fixtures::signed_volume(cleaned), 1.0, 1e-12);
}

TEST(SimplifierPostPassesTest, AUnionOfTwoBoxesSharingNoPlaneComesOutClosedWithFewerTriangles) {
  // Overlap 0.5 x 0.75 x 0.7: the union holds 2 - 0.2625.
  const fixtures::Box a{{0, 0, 0}, {1, 1, 1}}, b{{0.5, 0.25, 0.3}, {1.5, 1.25, 1.3}};
  for (const int split : {1, 3}) {
    SCOPED_TRACE(split);
    const Mesh mesh = fixtures::union_of_boxes(a, b, split);
    // Checked before the clean-up, so that a later failure points at the clean-up and not at the
    // input.
    fixtures::expect_closed(mesh);
    ASSERT_NEAR(fixtures::signed_volume(mesh), 1.7375, 1e-12);
    const Result<std::optional<Mesh>> result = clean_boolean_result(mesh);
    ASSERT_TRUE(result.ok() && result->has_value());
    const Mesh& cleaned = **result;
    EXPECT_LT(cleaned.triangles.size(), mesh.triangles.size());
    fixtures::expect_closed(cleaned);
    EXPECT_NEAR(fixtures::signed_volume(cleaned), 1.7375, 1e-12);
  }
}

// The clean-up's passes test vertices on the data-parallel pool: the result
// must not depend on how many threads it has.
TEST(SimplifierPostPassesTest, TheCleanUpGivesTheSameMeshOnOneThreadAndOnEight) {
  const fixtures::Box a{{0, 0, 0}, {1, 1, 1}}, b{{0.5, 0.25, 0.3}, {1.5, 1.25, 1.3}};
  const Mesh meshes[] = {
      subtract_pair(testing::uv_sphere_mesh({0, 0, 0}, 1, 60, 31),
                    testing::uv_sphere_mesh({0.5, 0.25, 0.125}, 1, 60, 31), BooleanOptions{}),
      fixtures::union_of_boxes(a, b, 12, true),
  };
  for (const Mesh& mesh : meshes) {
    std::optional<Mesh> by_threads[2];
    for (const int threads : {1, 8}) {
      // The limit holds until the end of this loop turn. Were both alive together, the lower one
      // would win and the second run would also get one thread.
      const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
      Result<std::optional<Mesh>> result = clean_boolean_result(mesh);
      ASSERT_TRUE(result.ok() && result->has_value());
      by_threads[threads == 1 ? 0 : 1] = std::move(*result);
    }
    const Mesh &one = *by_threads[0], &eight = *by_threads[1];
    // Guards against a trivial pass in which both runs return the input untouched.
    EXPECT_LT(one.triangles.size(), mesh.triangles.size());
    // These comparisons are exact and depend on order: the same surface with renumbered vertices
    // or a last-bit difference fails.
    EXPECT_EQ(one.triangles, eight.triangles);
    EXPECT_EQ(one.positions, eight.positions);
    EXPECT_EQ(one.vertex_materials, eight.vertex_materials);
    EXPECT_EQ(one.normals, eight.normals);
    EXPECT_EQ(one.uvs, eight.uvs);
  }
}

TEST(SimplifierPostPassesTest, MaterialsSurviveTheCleanUp) {
  Mesh mesh = fixtures::grid_box(3);
  mesh.materials = {Json(0), Json(1), Json(2), Json(3), Json(4), Json(5)};
  mesh.vertex_materials = std::vector<std::uint32_t>();
  // Each face has 4 x 4 = 16 vertices stored in a row, so k / 16 is the face: vertex 50 gets
  // material 3.
  for (std::uint32_t k = 0; k < mesh.positions.size(); ++k) mesh.vertex_materials->push_back(k / 16);
  const Result<std::optional<Mesh>> result = clean_boolean_result(mesh);
  ASSERT_TRUE(result.ok() && result->has_value());
  const Mesh& cleaned = **result;
  EXPECT_EQ(cleaned.materials, mesh.materials);
  ASSERT_TRUE(cleaned.vertex_materials.has_value());
  EXPECT_EQ(cleaned.triangles.size(), 12u);
  fixtures::expect_closed(cleaned);
  // Every triangle keeps one material on all its corners.
  for (const TriangleIndices& t : cleaned.triangles) {
    EXPECT_EQ((*cleaned.vertex_materials)[t[0]], (*cleaned.vertex_materials)[t[1]]);
    EXPECT_EQ((*cleaned.vertex_materials)[t[0]], (*cleaned.vertex_materials)[t[2]]);
  }
}

TEST(SimplifierPostPassesTest, AMeshNoStructureCanHoldIsAnError) {
  const Mesh broken = mesh_of({{0, 0, 0}}, {{0, 1, 2}});
  const Result<std::optional<Mesh>> cleaned = clean_boolean_result(broken);
  ASSERT_FALSE(cleaned.ok());
  // rfind from position 0 gives 0 only if the text starts with this prefix; the rest of the
  // message is left open.
  EXPECT_EQ(cleaned.error().rfind("clean_boolean_result: build_structure: ", 0), 0u) << cleaned.error();

  Mesh grown = grid_and_loose(1);
  // With 201 triangles against an input of 0 the growth condition holds, so the structure does get
  // built and meets index 99999 among 124 positions.
  grown.triangles.back()[2] = 99999;
  const Result<std::optional<Mesh>> simplified = simplify_if_grown(grown, 0);
  ASSERT_FALSE(simplified.ok());
  EXPECT_EQ(simplified.error().rfind("simplify_if_grown: build_structure: ", 0), 0u) << simplified.error();
}

}  // namespace
}  // namespace tessel
