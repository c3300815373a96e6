// Coplanar faces end to end through run_mesh_request: cubes sharing a face,
// stacked boxes, identical cubes, a box inside a box on a common face, a
// plate with 100 cut-outs and a slab on a 45-degree roof slope; every
// result closed and classified "manifold-watertight", and the same reply
// bytes at 1 and 8 threads.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <string>

#include "boolean_fixtures.h"
#include "coplanar_fixtures.h"
#include "mesh_checks.h"
#include "service_requests.h"
#include "tessel/service.h"

namespace tessel {
namespace {

using testing::box_mesh;
using testing::reply_bytes;
using testing::single_reply_mesh;
using testing::unit_cube_at;

// Sends whole requests to the service and checks the returned mesh against volumes and areas
// worked out by hand. Most cases go through expect_case, which builds the request with reply_mesh,
// measures the result and, unless it is empty, sends it back to be classified. Two tests stand
// apart: implicit plane handling is held to its volume only, and the thread test compares raw
// reply bytes without decoding them.
Mesh reply_mesh(const std::string& op, std::span<const Mesh> meshes, const std::string& ph = "") {
  const std::string header = ph.empty() ? R"({"op":")" + op + "\"}" : R"({"op":")" + op + R"(","ph":")" + ph + "\"}";
  return single_reply_mesh(header, meshes);
}

std::string watertight_class(const Mesh& mesh) {
  const std::vector<Mesh> one{mesh};
  const std::vector<std::uint8_t> bytes = reply_bytes(R"({"op":"classify"})", one);
  // The last argument turns parse exceptions off, so a reply that is not JSON gives a discarded
  // value, fails is_object and ends as "no report" instead of aborting the test.
  const Json report = Json::parse(std::string(bytes.begin(), bytes.end()), nullptr, false);
  return report.is_object() ? report.value("watertightClass", std::string("no report")) : "no report";
}

// No triangle of the result lies inside the plane z = c within the box
// [x0, x1] x [y0, y1], where an internal face would be.
bool has_face_inside(const Mesh& mesh, double c, double x0, double x1, double y0, double y1) {
  for (const TriangleIndices& t : mesh.triangles) {
    const Point3 a = mesh.positions[t[0]], b = mesh.positions[t[1]], d = mesh.positions[t[2]];
    const Point3 g{(a.x + b.x + d.x) / 3, (a.y + b.y + d.y) / 3, (a.z + b.z + d.z) / 3};
    const bool flat = std::fabs(a.z - c) < 1e-9 && std::fabs(b.z - c) < 1e-9 && std::fabs(d.z - c) < 1e-9;
    // A triangle contains its centroid, so the ring of the lower box's top around a smaller box
    // standing on it falls outside the limits and is not taken for an internal face.
    if (flat && g.x > x0 && g.x < x1 && g.y > y0 && g.y < y1) return true;
  }
  return false;
}

struct Case {
  const char* name;
  const char* op;
  std::vector<Mesh> meshes;
  double volume;
  double area;  // negative: not checked
};

void expect_case(const Case& c) {
  SCOPED_TRACE(std::string(c.name) + " " + c.op);
  const Mesh r = reply_mesh(c.op, c.meshes);
  ExpectVolume(r, c.volume, 1e-9);
  if (c.area >= 0) {
    ExpectArea(r, c.area, 1e-9);
  }
  // Touching solids intersect in nothing and identical ones subtract to nothing. For such an empty
  // mesh the volume and area checks are the whole test.
  if (!r.triangles.empty()) {
    ExpectClosed(r, 1e-12);
    EXPECT_EQ(watertight_class(r), "manifold-watertight");
  }
}

TEST(CoplanarServiceTest, UnitCubesSharingAFace) {
  const std::vector<Mesh> ab{unit_cube_at({0, 0, 0}), unit_cube_at({0, 0, 1})};
  // The result is a 1 x 1 x 2 box with area 2 * 1 + 4 * 2 = 10. A shared face left inside would
  // add to the area.
  expect_case({"cubes", "union", ab, 2.0, 10.0});
  expect_case({"cubes", "intersect", ab, 0.0, 0.0});
  expect_case({"cubes", "subtract", ab, 1.0, 6.0});
  EXPECT_FALSE(has_face_inside(reply_mesh("union", ab), 1.0, 0, 1, 0, 1));
}

TEST(CoplanarServiceTest, StackedAndIdenticalBoxes) {
  // A smaller box standing on a larger one, then the two cubes of one box.
  const std::vector<Mesh> stacked{box_mesh({0, 0, 0}, {2, 2, 1}), box_mesh({0.5, 0.5, 1}, {1.5, 1.5, 2})};
  // The large box has area 2 * 4 + 4 * 2 = 16. The small one adds only its four sides, as its top
  // makes up for the square it covers.
  expect_case({"stacked", "union", stacked, 5.0, 16.0 + 4.0});
  expect_case({"stacked", "subtract", stacked, 4.0, 16.0});
  expect_case({"stacked", "intersect", stacked, 0.0, 0.0});
  EXPECT_FALSE(has_face_inside(reply_mesh("union", stacked), 1.0, 0.5, 1.5, 0.5, 1.5));

  const std::vector<Mesh> same{unit_cube_at({0, 0, 0}), unit_cube_at({0, 0, 0})};
  expect_case({"identical", "union", same, 1.0, 6.0});
  expect_case({"identical", "intersect", same, 1.0, 6.0});
  expect_case({"identical", "subtract", same, 0.0, 0.0});
}

TEST(CoplanarServiceTest, BoxInsideABoxOnACommonFace) {
  // The small box's bottom lies in the large box's bottom plane.
  const std::vector<Mesh> ab{box_mesh({0, 0, 0}, {3, 3, 2}), box_mesh({1, 1, 0}, {2, 2, 1})};
  expect_case({"nested", "union", ab, 18.0, 42.0});
  expect_case({"nested", "intersect", ab, 1.0, 6.0});
  // The cavity opens through the bottom: the unit square lost there returns as the cavity's
  // ceiling, so only its four unit walls add to 42.
  expect_case({"nested", "subtract", ab, 17.0, 42.0 + 4.0});
}

TEST(CoplanarServiceTest, PlateWithAHundredCutOuts) {
  const auto [plate, holes] = testing::plate_with_cutouts(10);
  const std::vector<Mesh> ab{plate, holes};
  const double hole_volume = 100 * 0.4 * 0.4 * 0.2;
  // Top and bottom lose 16 each, giving 168; the outer rim adds 8 and the walls of the cut-outs
  // 32, 208 in all.
  const double area = 2 * (100 - 100 * 0.16) + 4 * 10 * 0.2 + 100 * 4 * 0.4 * 0.2;
  expect_case({"plate", "subtract", ab, 20 - hole_volume, area});
  expect_case({"plate", "intersect", ab, hole_volume, 100 * (2 * 0.16 + 4 * 0.4 * 0.2)});
}

TEST(CoplanarServiceTest, SlabOnARoofSlope) {
  // The cross-section has base 2 and height 1, so area 1, and the length of 3 gives volume 3. The
  // slab covers 0.3 to 1.1 of a slope about 1.414 long and rises away from it, so the two share a
  // face but no volume.
  const Mesh roof = testing::roof_mesh(12, 8);
  const Mesh slab = testing::slope_slab_mesh(0.3, 1.1, 0.5, 2.5, 0.3);
  const double slab_volume = 0.8 * 2.0 * 0.3;
  const std::vector<Mesh> ab{roof, slab};
  expect_case({"roof", "union", ab, 3.0 + slab_volume, -1});
  expect_case({"roof", "subtract", ab, 3.0, -1});
  expect_case({"roof", "intersect", ab, 0.0, -1});
}

TEST(CoplanarServiceTest, ImplicitPlaneHandlingStillClips) {
  const std::vector<Mesh> ab{unit_cube_at({0, 0, 0}), unit_cube_at({0, 0, 1})};
  const Mesh r = reply_mesh("union", ab, "implicit");
  ExpectVolume(r, 2.0, 1e-9);
}

TEST(CoplanarServiceTest, SameBytesAtOneAndEightThreads) {
  const auto [plate, holes] = testing::plate_with_cutouts(10);
  // In each pair the two meshes split their common planes differently, such as grids of 12 and 9
  // pieces per side in the first.
  const std::vector<std::vector<Mesh>> inputs{
      {testing::grid_box_mesh({0, 0, 0}, {1, 1, 1}, 12), testing::grid_box_mesh({0.25, 0.25, 1}, {0.75, 0.75, 1.5}, 9)},
      {plate, holes},
      {testing::roof_mesh(12, 8), testing::slope_slab_mesh(0.3, 1.1, 0.5, 2.5, 0.3)},
  };
  for (const char* op : {"union", "subtract", "intersect"}) {
    for (const std::vector<Mesh>& meshes : inputs) {
      const std::string header = R"({"op":")" + std::string(op) + "\"}";
      std::vector<std::uint8_t> one, eight;
      {
        // The limit holds only while this object lives. The scopes keep the two apart: with both
        // alive the smaller would apply, and the second run would also use one thread.
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
        one = reply_bytes(header, meshes);
      }
      {
        const tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 8);
        eight = reply_bytes(header, meshes);
      }
      // Comparing whole replies makes the order of vertices and triangles count too, not just the
      // shape.
      EXPECT_EQ(one, eight) << op;
    }
  }
}

}  // namespace
}  // namespace tessel
