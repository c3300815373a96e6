// The "classify" entry: which mesh it reports on, how "dsi" is read, what
// does not affect the report, and the same report text for every number of
// threads; with the hole order and the value forms of the report.
#include "classifier/classify_entry.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "classifier/classify_report.h"
#include "classifier/report_json.h"
#include "classify_fixtures.h"
#include "json/json_writer.h"

namespace tessel {
namespace {

using testing::built;
using testing::mesh_of;

// The report text, or the error text prefixed with "error: ".
std::string answer(std::vector<Mesh> meshes, std::string_view header) {
  // Which kind of reply came back is read from the variant. A reply that is neither JSON nor an
  // error becomes the word "meshes", so a wrong kind shows up as a text mismatch.
  const MeshOpReply reply = classify_request(meshes, Json::parse(header));
  if (const auto* json = std::get_if<MeshOpReply::Json>(&reply.value)) return json->text;
  if (const auto* error = std::get_if<MeshOpReply::Error>(&reply.value)) return "error: " + error->text;
  return "meshes";
}

// Value checks go through the written text and back, so they cover the writer as well as the
// counts. Use it for requests that succeed: an error reply gives text starting with "error: ",
// which is not JSON.
Json report_of(std::vector<Mesh> meshes, std::string_view header = "{}") {
  return Json::parse(answer(std::move(meshes), header));
}

TEST(ClassifyEntryTest, ReportsOnTheFirstMeshOnly) {
  EXPECT_EQ(answer({}, R"({"op":"classify"})"), "error: classify needs a mesh");
  // The second mesh has an open side, so its report would differ from the closed one's. Equal
  // texts show that it leaves no trace in any field.
  EXPECT_EQ(answer({testing::tetrahedron(), testing::open_tetrahedron()}, "{}"),
            answer({testing::tetrahedron()}, "{}"));
}

TEST(ClassifyEntryTest, DsiIsOnUnlessItIsTheBooleanFalse) {
  const struct {
    const char* header;
    // -1 is reported when the self-intersection search is off, 0 when it ran and found nothing.
    // The cube has no self-intersections, so the count alone tells whether the search ran. A
    // string "false", a number 0 and a header that is an array all leave it on.
    int count;
  } cases[] = {
      {R"({"op":"classify","dsi":false})", -1},  {R"({"op":"classify","dsi":true})", 0}, {R"({"op":"classify"})", 0},
      {R"({"op":"classify","dsi":"false"})", 0}, {R"({"op":"classify","dsi":0})", 0},    {R"(["classify"])", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(report_of({testing::cube()}, c.header)["selfIntersectionCount"], c.count);
  }
}

TEST(ClassifyEntryTest, MaterialsNormalsAndTextureCoordinatesDoNotMatter) {
  Mesh dressed = testing::cube();
  dressed.materials = {Json{{"name", "brick"}, {"texture", "brick.png"}}, Json{{"name", "slate"}}};
  // One entry for each of the cube's 8 vertices. The alternating values put both materials on
  // single faces, such as (0, 2, 3) with 0, 0, 1.
  dressed.vertex_materials = std::vector<std::uint32_t>{0, 1, 0, 1, 0, 1, 0, 1};
  // All normals point along +z, which disagrees with every face but the top one. A report that
  // used them in place of the winding would come out different.
  dressed.normals = std::vector<Point3>(8, Point3{0, 0, 1});
  dressed.uvs = std::vector<Uv>(8, Uv{0.25f, 0.75f});
  EXPECT_EQ(answer({dressed}, "{}"), answer({testing::cube()}, "{}"));
}

TEST(ClassifyEntryTest, PositionsWithoutTrianglesGiveFiniteBoundsAndNoPositionCount) {
  // The two positions are used by no triangle, yet both enter the bounds: x spans -1 to 4, y -5 to
  // 2 and z 3 to 6. positionCount is still 0.
  const Json r = report_of({mesh_of({{-1, 2, 3}, {4, -5, 6}}, {})});
  // Without triangles there is no open edge and no edge shared by too many, so the mesh gets the
  // best class.
  EXPECT_EQ(r["watertightClass"], "manifold-watertight");
  EXPECT_EQ(r["positionCount"], 0);
  EXPECT_EQ(r["triangleCount"], 0);
  // Comparing the dumped text also fixes the key order and the way whole numbers are written, as
  // in -1.0.
  EXPECT_EQ(r["aabb"].dump(),
            R"({"lower":{"x":-1.0,"y":-5.0,"z":3.0},"higher":{"x":4.0,"y":2.0,"z":6.0},"isEmpty":false})");
}

TEST(ClassifyEntryTest, WeldedAwayAndCollinearTriangles) {
  Mesh mesh = testing::tetrahedron();
  mesh.positions.push_back({1e-12, 0, 0});  // welds onto vertex 0
  mesh.positions.push_back({2, 0, 0});
  mesh.triangles.push_back({0, 4, 2});  // two corners on one welded vertex: removed when built
  mesh.triangles.push_back({0, 1, 5});  // three distinct corners on one line: live and degenerate
  const Json r = report_of({mesh}, R"({"dsi":false})");
  // Six triangles go in: the four faces and the two added here. The one with two corners on vertex
  // 0 is gone before counting, so it appears neither here nor among the degenerate ones.
  EXPECT_EQ(r["triangleCount"], 5);
  EXPECT_EQ(r["degenerateTriangleCount"], 1);
  // Three right-angled faces of 0.5 and a slanted one of sqrt(3) / 2 = 0.8660 add up to 2.3660.
  EXPECT_EQ(r["surfaceArea"], 2.3660254037844384) << "the collinear triangle has no area";
  // One sixth, the volume of the tetrahedron alone, so the collinear triangle adds nothing here
  // either.
  EXPECT_EQ(r["volume"], 0.16666666666666666);
}

TEST(ClassifyEntryTest, DuplicatesAndComponentsAreCounted) {
  Mesh mesh = testing::tetrahedron();
  mesh.triangles.push_back({2, 1, 0});  // repeats (0, 2, 1) in its cyclic order
  for (Point3 p : {Point3{5, 0, 0}, Point3{6, 0, 0}, Point3{5, 1, 0}}) mesh.positions.push_back(p);
  // The tetrahedron has positions 0 to 3, so 4, 5 and 6 are the three just added. This triangle
  // touches nothing else and is the second component.
  mesh.triangles.push_back({4, 5, 6});
  const Json r = report_of({mesh}, R"({"dsi":false})");
  EXPECT_EQ(r["duplicateTriangleCount"], 1);
  EXPECT_EQ(r["componentCount"], 2);
  // Each of the edges 0-1, 1-2 and 2-0 carries the face (0, 2, 1), its repeat and one neighbouring
  // face.
  EXPECT_EQ(r["nonManifoldEdgeCount"], 3) << "the repeated triangle's edges carry three triangles";
  EXPECT_EQ(r["isOrientable"], true) << "edges of three triangles are never misoriented";
}

TEST(ClassifyEntryTest, HolesComeLargestPerimeterFirstAndEqualOnesInLoopOrder) {
  // Three lone right triangles with legs 1, 2 and 1: perimeters 3.41, 6.83, 3.41.
  const auto triangle_at = [](double x, double leg) {
    return std::vector<Point3>{{x, 0, 0}, {x + leg, 0, 0}, {x, leg, 0}};
  };
  std::vector<Point3> positions;
  for (const auto& corners : {triangle_at(0, 1), triangle_at(10, 2), triangle_at(20, 1)})
    positions.insert(positions.end(), corners.begin(), corners.end());
  // All three edges of a lone triangle are open, so each triangle yields one hole. The report
  // struct is read directly, which gives the perimeters and centers without a trip through text.
  const ClassifyReport r = classify_mesh(built(mesh_of(positions, {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}})), false);
  ASSERT_EQ(r.holes.size(), 3u);
  EXPECT_DOUBLE_EQ(r.holes[0].perimeter, 2 * (2 + std::sqrt(2.0)));
  // The tie must be exact for the next check to mean anything. Whole-number coordinates give both
  // triangles the same edge lengths, so no rounding separates the sums.
  EXPECT_EQ(r.holes[1].perimeter, r.holes[2].perimeter);
  // The largest hole, at x = 10, has moved to the front. The tied ones keep their order, x = 0
  // before x = 20.
  EXPECT_LT(r.holes[1].center.x, r.holes[2].center.x) << "the first loop's hole first";
}

TEST(ClassifyEntryTest, DegenerateHoleNormalsAndNonFiniteValues) {
  // Loops measured straight from welded positions.
  const MeshStructure collinear = built(mesh_of({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}));
  EXPECT_EQ(measure_hole(collinear, {0, 1, 2}).normal, (Point3{0, 0, 1})) << "an exactly zero Newell vector";
  const MeshStructure tiny = built(mesh_of({{0, 0, 0}, {1e-9, 0, 0}, {0, 1e-9, 0}}, {}));
  // Legs of 1e-9 give a vector of the order of 1e-18, far below 2^-52, which is about 2.2e-16. It
  // is not exactly zero, so the +z fallback above does not apply, and the normal is left at zero.
  EXPECT_EQ(measure_hole(tiny, {0, 1, 2}).normal, (Point3{0, 0, 0})) << "a Newell vector shorter than 2^-52";

  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  std::string text;
  // JSON has no notation for NaN or infinity. Such values are written as null and the write still
  // succeeds.
  ASSERT_TRUE(write_json(point3_to_json({kNaN, 1, -kInf}), text).ok());
  EXPECT_EQ(text, R"({"x":null,"y":1.0,"z":null})");
  Json holes = Json::array();
  const HoleInfo hole{3, kInf, {0.5, kNaN, 2}, {0, 0, -1}};
  holes_to_json(std::span(&hole, 1), holes);
  // Emptied so that the comparison below sees the holes only.
  text.clear();
  ASSERT_TRUE(write_json(holes, text).ok());
  EXPECT_EQ(
      text,
      R"([{"edgeCount":3,"perimeter":null,"center":{"x":0.5,"y":null,"z":2.0},"normal":{"x":0.0,"y":0.0,"z":-1.0}}])");
}

// Random triangles crossing one another: every count of the report is busy.
Mesh crossing_triangles(std::size_t count) {
  // The fixed seed gives the same mesh on each call. The test compares reports made in one run and
  // stores no counts, so it does not depend on how a standard library draws its numbers.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> at(0, 6), step(-1, 1);
  Mesh mesh;
  for (std::size_t i = 0; i < count; ++i) {
    // Braced initialisers are evaluated from left to right, so the draws go to x, y and z in a
    // fixed order.
    const Point3 p{at(rng), at(rng), at(rng)};
    // Taken before the insertion, since afterwards the size would be three too high for the first
    // corner.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(),
                          {p, {p.x + step(rng), p.y + step(rng), p.z}, {p.x, p.y + step(rng), p.z + step(rng)}});
    mesh.triangles.push_back({base, base + 1, base + 2});
  }
  return mesh;
}

TEST(ClassifyEntryTest, TheSameTextForEveryNumberOfThreads) {
  for (std::size_t count : {std::size_t{511}, std::size_t{512}}) {
    SCOPED_TRACE(count);
    const std::vector<Mesh> meshes = {crossing_triangles(count)};
    // The reference is made before any limit is set, so it runs with the default parallelism.
    const std::string reference = answer(meshes, "{}");
    // Without crossings the search would have nothing to order, and equal texts would prove
    // little.
    EXPECT_GT(Json::parse(reference)["selfIntersectionCount"].get<int>(), 0);
    for (int threads : {1, 8}) {
      // The limit holds while this object lives, so each pass ends its own before the next one
      // starts.
      tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
      EXPECT_EQ(answer(meshes, "{}"), reference) << threads << " threads";
    }
  }
}

}  // namespace
}  // namespace tessel
