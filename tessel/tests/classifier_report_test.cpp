// The classification report: the exact report texts, the class rule, the
// hole records and their order, volume, area and bounds, and the JSON forms
// of holes and points.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "classifier/classify_report.h"
#include "classifier/report_json.h"
#include "classify_fixtures.h"
#include "json/json_writer.h"

namespace tessel {
namespace {

using testing::built;
using testing::mesh_of;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A failed write is recorded as a non-fatal failure, so the test carries on and compares whatever
// text was written.
std::string text_of(const Json& value) {
  std::string text;
  EXPECT_TRUE(write_json(value, text).ok());
  return text;
}

// Runs the whole path from mesh to text. With `dsi` false the self-intersection count reads -1,
// and with it true these fixtures give 0, so -1 marks a count that was not taken.
std::string report_text(const Mesh& mesh, bool dsi) {
  return text_of(build_classify_report(classify_mesh(built(mesh), dsi)));
}

// The text expected with `dsi` true. Having no corners, the box writes null for all six
// coordinates and sets isEmpty, while volume and area stay 0.0.
const std::string kEmptyReport =
    R"({"watertightClass":"manifold-watertight","triangleCount":0,"positionCount":0,"boundaryEdgeCount":0,"holes":[],)"
    R"("nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,)"
    R"("duplicateTriangleCount":0,"componentCount":0,"selfIntersectionCount":0,"isOrientable":true,"volume":0.0,)"
    R"("surfaceArea":0.0,"aabb":{"lower":{"x":null,"y":null,"z":null},"higher":{"x":null,"y":null,"z":null},"isEmpty":true}})";

// Three right-angled faces of area 0.5 and a slanted one of sqrt(3)/2 add up to 2.366, and the
// volume is 1/6. This text is for `dsi` false, hence the -1.
const std::string kTetrahedronReport =
    R"({"watertightClass":"manifold-watertight","triangleCount":4,"positionCount":4,"boundaryEdgeCount":0,"holes":[],)"
    R"("nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,)"
    R"("duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":-1,"isOrientable":true,)"
    R"("volume":0.16666666666666666,"surfaceArea":2.3660254037844384,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},)"
    R"("higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}})";

// The slanted face is gone. Its three edges of length sqrt(2) give the perimeter 4.2426, and its
// corners average to 1/3 on each axis. The three faces left lie in planes through the origin, so
// each adds nothing to the signed volume, which is 0.0 although the area is 1.5.
const std::string kOpenTetrahedronReport =
    R"({"watertightClass":"non-watertight","triangleCount":3,"positionCount":4,"boundaryEdgeCount":3,)"
    R"("holes":[{"edgeCount":3,"perimeter":4.242640687119286,"center":{"x":0.3333333333333333,)"
    R"("y":0.3333333333333333,"z":0.3333333333333333},"normal":{"x":0.5773502691896258,"y":0.5773502691896258,)"
    R"("z":0.5773502691896258}}],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,)"
    R"("degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":-1,)"
    R"("isOrientable":true,"volume":0.0,"surfaceArea":1.5,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},)"
    R"("higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}})";

// Changes the first occurrence only. A missing `from` fails the test, because otherwise the
// unchanged text would be compared as if the edit had been made.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ClassifierReportTest, TheReportTextsAreExact) {
  EXPECT_EQ(report_text(Mesh{}, true), kEmptyReport);
  EXPECT_EQ(report_text(Mesh{}, false),
            replaced(kEmptyReport, R"("selfIntersectionCount":0)", R"("selfIntersectionCount":-1)"));
  EXPECT_EQ(report_text(testing::tetrahedron(), false), kTetrahedronReport);
  // Turning every face flips the sign of the volume and nothing else: class, orientability and
  // area stay as they were.
  EXPECT_EQ(report_text(testing::reversed(testing::tetrahedron()), false),
            replaced(kTetrahedronReport, R"("volume":0.16666666666666666)", R"("volume":-0.16666666666666666)"));
  EXPECT_EQ(report_text(testing::tetrahedron(), true),
            replaced(kTetrahedronReport, R"("selfIntersectionCount":-1)", R"("selfIntersectionCount":0)"));
  EXPECT_EQ(report_text(testing::open_tetrahedron(), false), kOpenTetrahedronReport);
}

TEST(ClassifierReportTest, ALoneTriangleIsOneHoleAndKeepsItsSignedVolume) {
  const ClassifyReport r = classify_mesh(built(mesh_of({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 1, 2}})), true);
  EXPECT_EQ(r.watertightClass, WatertightClass::NonWatertight);
  EXPECT_EQ(r.triangleCount, 1u);
  EXPECT_EQ(r.positionCount, 3u);
  EXPECT_EQ(r.boundaryEdgeCount, 3u);
  EXPECT_EQ(r.componentCount, 1u);
  EXPECT_EQ(r.selfIntersectionCount, 0);
  EXPECT_TRUE(r.isOrientable);
  // The signed volume of the tetrahedron from the origin to the triangle: a . (b x c) / 6 = 1/6,
  // although the surface is open.
  EXPECT_EQ(r.volume, 0.16666666666666666);
  EXPECT_EQ(r.surfaceArea, 0.5);
  ASSERT_EQ(r.holes.size(), 1u);
  EXPECT_EQ(text_of(build_classify_report(r)["holes"]),
            R"([{"edgeCount":3,"perimeter":3.414213562373095,"center":{"x":0.3333333333333333,"y":0.3333333333333333,)"
            R"("z":1.0},"normal":{"x":0.0,"y":0.0,"z":1.0}}])");
}

TEST(ClassifierReportTest, NonFiniteValuesAreWrittenAsNull) {
  // One NaN coordinate is enough to spoil both sums, and JSON has no number for NaN.
  const Json r =
      build_classify_report(classify_mesh(built(mesh_of({{0, 0, 0}, {1, 0, 0}, {0, kNaN, 0}}, {{0, 1, 2}})), false));
  EXPECT_EQ(text_of(r["volume"]), "null");
  EXPECT_EQ(text_of(r["surfaceArea"]), "null");
  EXPECT_EQ(text_of(r["aabb"]),
            R"({"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":0.0,"z":0.0},"isEmpty":false})")
      << "the bounds pass over the NaN coordinate";
}

// The defect meshes as one table: counts, class and holes.
TEST(ClassifierReportTest, DefectMeshes) {
  // The rows below are filled by position, so a change in the order of these fields must be made
  // in every row too.
  struct Case {
    const char* name;
    Mesh mesh;
    WatertightClass watertight;
    std::uint64_t boundary, non_manifold_edges, non_manifold_vertices, t_junctions, components, holes;
    bool orientable;
  };
  using enum WatertightClass;
  // Boundary edges alone decide neither class nor holes: the crack has three and is still
  // Watertight with no hole, and the fin has two and no hole. The touching holes share six edges,
  // three each, and their common vertex counts as non-manifold. A turned face costs only
  // orientability, not the class.
  const Case cases[] = {
      {"closed cube", testing::cube(), ManifoldWatertight, 0, 0, 0, 0, 1, 0, true},
      {"cube without its top", testing::cube_without_top(), NonWatertight, 4, 0, 0, 0, 1, 1, true},
      {"two holes touching at a vertex", testing::cube_with_touching_holes(), NonWatertight, 6, 0, 1, 0, 1, 2, true},
      {"t-junction crack", testing::t_junction_crack(), Watertight, 3, 0, 0, 1, 1, 0, true},
      {"non-manifold fin", testing::finned_tetrahedron(), NonWatertight, 2, 1, 2, 0, 1, 0, true},
      {"one face turned", testing::with_triangle_turned(testing::cube(), 0), ManifoldWatertight, 0, 0, 0, 0, 1, 0,
       false},
  };
  for (const Case& c : cases) {
    // Names the row in every failure below, since the expectations themselves do not print it.
    SCOPED_TRACE(c.name);
    const ClassifyReport r = classify_mesh(built(c.mesh), false);
    EXPECT_EQ(r.watertightClass, c.watertight);
    EXPECT_EQ(r.boundaryEdgeCount, c.boundary);
    EXPECT_EQ(r.nonManifoldEdgeCount, c.non_manifold_edges);
    EXPECT_EQ(r.nonManifoldVertexCount, c.non_manifold_vertices);
    EXPECT_EQ(r.tJunctionCount, c.t_junctions);
    EXPECT_EQ(r.componentCount, c.components);
    EXPECT_EQ(r.holes.size(), c.holes);
    EXPECT_EQ(r.isOrientable, c.orientable);
  }
}

}  // namespace
}  // namespace tessel
