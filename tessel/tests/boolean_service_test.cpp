// The boolean operations end to end through run_mesh_request: the cube
// cases, a cube with a cylinder bored through it, a fold of ten operands,
// attributes carried onto the surviving triangles, and the same reply
// bytes whatever the number of threads.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cmath>
#include <numbers>
#include <string>

#include "boolean_fixtures.h"
#include "mesh_checks.h"
#include "service_requests.h"
#include "tessel/service.h"

namespace tessel {
namespace {

using testing::box_mesh;
using testing::cylinder_mesh;
using testing::unit_cube_at;

std::vector<std::uint8_t> reply_bytes(const std::string& op, std::span<const Mesh> meshes) {
  return testing::reply_bytes(R"({"op":")" + op + "\"}", meshes);
}

Mesh reply_mesh(const std::string& op, std::span<const Mesh> meshes) {
  return testing::single_reply_mesh(R"({"op":")" + op + "\"}", meshes);
}

TEST(BooleanServiceTest, OverlappingUnitCubes) {
  const std::vector<Mesh> ab{unit_cube_at({0, 0, 0}), unit_cube_at({0.5, 0.5, 0.5})};
  const struct {
    const char* op;
    double volume;
    double area;
  } cases[] = {{"union", 1.875, 10.5}, {"intersect", 0.125, 1.5}, {"subtract", 0.875, 6.0}};
  for (const auto& c : cases) {
    const Mesh r = reply_mesh(c.op, ab);
    ExpectVolume(r, c.volume, 1e-9);
    ExpectArea(r, c.area, 1e-9);
    ExpectClosed(r, 1e-12);
  }
}

TEST(BooleanServiceTest, CubeWithACylinderBoredThrough) {
  constexpr int kSides = 48;
  constexpr double kRadius = 0.3;
  const std::vector<Mesh> operands{unit_cube_at({0, 0, 0}), cylinder_mesh(0.5, 0.45, kRadius, -0.5, 1.5, kSides)};
  const double polygon_area = kSides / 2.0 * kRadius * kRadius * std::sin(2 * std::numbers::pi / kSides);
  const double perimeter = kSides * 2 * kRadius * std::sin(std::numbers::pi / kSides);
  const Mesh r = reply_mesh("subtract", operands);
  ExpectVolume(r, 1 - polygon_area, 1e-9);
  ExpectArea(r, 6 - 2 * polygon_area + perimeter, 1e-9);
  ExpectClosed(r, 1e-12);
  const Mesh plug = reply_mesh("intersect", operands);
  ExpectVolume(plug, polygon_area, 1e-9);
}

TEST(BooleanServiceTest, FoldOfTenOperands) {
  std::vector<Mesh> operands;
  for (int i = 0; i < 10; ++i) {
    const double a = 2 * std::numbers::pi * i / 10;
    operands.push_back(box_mesh({std::cos(a) - 0.3, std::sin(a) - 0.3, 0.01 * i},
                                {std::cos(a) + 0.3, std::sin(a) + 0.3, 0.5 + 0.01 * i}));
  }
  // Neighbours on the ring overlap, so each step cuts the accumulated ring.
  const Mesh ring = reply_mesh("union", operands);
  ExpectClosed(ring, 1e-12);
  const double side = 2 * std::sin(std::numbers::pi / 10);  // distance of neighbouring centres
  ASSERT_LT(side, 0.6 * std::sqrt(2.0));
  EXPECT_GT(testing::mesh_volume(ring), 0.6 * 0.6 * 0.5 * 5);
  EXPECT_LT(testing::mesh_volume(ring), 0.6 * 0.6 * 0.5 * 10);
  std::vector<Mesh> cut{box_mesh({-2, -2, 0.1}, {2, 2, 0.3})};
  cut.insert(cut.end(), operands.begin(), operands.end());
  const Mesh slab = reply_mesh("subtract", cut);
  ExpectClosed(slab, 1e-12);
  // The slab minus the ring equals the slab minus the ring's part of it.
  std::vector<Mesh> ring_slab{ring, box_mesh({-2, -2, 0.1}, {2, 2, 0.3})};
  const Mesh inside = reply_mesh("intersect", ring_slab);
  EXPECT_NEAR(testing::mesh_volume(slab) + testing::mesh_volume(inside), 16 * 0.2, 1e-9);
}

TEST(BooleanServiceTest, MaterialsNormalsAndTextureCoordinatesStayOnSurvivingTriangles) {
  Mesh a = unit_cube_at({0, 0, 0});
  a.materials = {Json{{"m", "brick"}}, Json{{"m", "slate"}}};
  a.vertex_materials = std::vector<std::uint32_t>{0, 0, 0, 0, 1, 1, 1, 1};
  a.normals = std::vector<Point3>(8, Point3{0, 0.6, 0.8});
  a.uvs.emplace();
  for (int i = 0; i < 8; ++i) a.uvs->push_back({0.125f * static_cast<float>(i), 0.5f});
  Mesh b = unit_cube_at({0.5, 0.5, 0.5});
  b.materials = {Json{{"m", "glass"}}};
  const std::vector<Mesh> operands{a, b};
  const Mesh r = reply_mesh("subtract", operands);
  ExpectVolume(r, 0.875, 1e-9);
  ASSERT_TRUE(r.vertex_materials && r.normals && r.uvs);
  EXPECT_EQ(r.materials, (std::vector<Json>{Json{{"m", "brick"}}, Json{{"m", "slate"}}, Json{{"m", "glass"}}}));
  std::size_t from_a = 0, from_b = 0;
  for (std::size_t v = 0; v < r.positions.size(); ++v) {
    const std::uint32_t material = (*r.vertex_materials)[v];
    if (material == 2) {
      ++from_b;
      // B has neither normals nor texture coordinates: fragment normals facing into A's hollow, (0, 0).
      EXPECT_NEAR(length((*r.normals)[v]), 1, 1e-6);
      EXPECT_EQ((*r.uvs)[v], (Uv{0, 0}));
      continue;
    }
    ++from_a;
    EXPECT_LT(material, 2u);
    EXPECT_NEAR((*r.normals)[v].y, 0.6, 1e-7);
    EXPECT_NEAR((*r.normals)[v].z, 0.8, 1e-7);
    EXPECT_EQ((*r.uvs)[v][1], 0.5f);
    // A vertex still at one of A's corners has that corner's attributes.
    for (std::uint32_t k = 0; k < 8; ++k) {
      if (r.positions[v] == a.positions[k]) {
        EXPECT_EQ(material, (*a.vertex_materials)[k]);
        EXPECT_EQ((*r.uvs)[v], (*a.uvs)[k]);
      }
    }
  }
  EXPECT_GT(from_a, 0u);
  EXPECT_GT(from_b, 0u);
}

TEST(BooleanServiceTest, SameReplyAtOneTwoAndEightThreads) {
  const std::vector<Mesh> spheres{testing::uv_sphere_mesh({0, 0, 0}, 1, 60, 30),
                                  testing::uv_sphere_mesh({0.5, 0.25, 0.125}, 1, 50, 25)};
  const std::vector<Mesh> bored{unit_cube_at({0, 0, 0}), cylinder_mesh(0.5, 0.45, 0.3, -0.5, 1.5, 48)};
  for (const char* op : {"union", "subtract", "intersect"}) {
    std::vector<std::vector<std::uint8_t>> replies;
    for (int threads : {1, 2, 8}) {
      tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
      std::vector<std::uint8_t> bytes = reply_bytes(op, spheres);
      const std::vector<std::uint8_t> more = reply_bytes(op, bored);
      bytes.insert(bytes.end(), more.begin(), more.end());
      replies.push_back(std::move(bytes));
    }
    EXPECT_EQ(replies[0], replies[1]) << op;
    EXPECT_EQ(replies[0], replies[2]) << op;
  }
}

// The plate's faces meet all 1,568 side triangles of the 49 cylinders, so
// their first cuts leave the pieces more candidates than the serial split
// takes and the pieces are cut on tasks of their own.
TEST(BooleanServiceTest, APlateUnderManyHolesGivesTheSameReplyAtOneTwoAndEightThreads) {
  const std::vector<Mesh> plate{box_mesh({0, 0, 0}, {7, 7, 1}), testing::cylinder_grid(49, 7)};
  std::vector<std::vector<std::uint8_t>> replies;
  for (int threads : {1, 2, 8}) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    replies.push_back(reply_bytes("subtract", plate));
  }
  EXPECT_EQ(replies[0], replies[1]);
  EXPECT_EQ(replies[0], replies[2]);
  const double hole = 8 * 0.3 * 0.3 * std::sin(std::numbers::pi / 8);  // a 16-gon of radius 0.3
  EXPECT_NEAR(testing::mesh_volume(reply_mesh("subtract", plate)), 49 * (1 - hole), 1e-9);
}

// A union of many parts goes as a tree of pair steps, its halves at once:
// 36 unit cubes of a 6 x 6 grid sharing faces, each with a 1/1000-thick
// plate standing on its underside, the plates reaching out of the grid on
// one side. Closed, the exact volume, the same reply at any thread count.
TEST(BooleanServiceTest, AUnionOfManyFaceSharingPartsIsClosedAndTheSameAtOneTwoAndEightThreads) {
  std::vector<Mesh> parts;
  for (int k = 0; k < 36; ++k) {
    const double x = k % 6, y = k / 6;
    parts.push_back(box_mesh({x, y, 0}, {x + 1, y + 1, 1}));
    if (k % 6 == 0) parts.push_back(box_mesh({x - 0.5, y + 0.25, 0}, {x + 0.5, y + 0.75, 0.001}));
  }
  std::vector<std::vector<std::uint8_t>> replies;
  for (int threads : {1, 2, 8}) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
    replies.push_back(reply_bytes("union", parts));
  }
  EXPECT_EQ(replies[0], replies[1]);
  EXPECT_EQ(replies[0], replies[2]);
  const Mesh united = reply_mesh("union", parts);
  EXPECT_NEAR(testing::mesh_volume(united), 36 + 6 * 0.5 * 0.5 * 0.001, 1e-9);
  ExpectClosed(united, 1e-9);
}

}  // namespace
}  // namespace tessel
