// The mesh buffer writer: exact bytes of small buffers, flags, narrowing of
// normals, the material text, and reading back what it wrote.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "wire/mesh_reader.h"
#include "wire/mesh_writer.h"
#include "wire_test_bytes.h"

namespace tessel {
namespace {

using testing::Bytes;
using testing::mesh_buffer;

// An encoding error is recorded as a test failure and gives an empty list, so a test that expects
// a refusal calls the encoder directly.
std::vector<std::uint8_t> encoded(const std::vector<Mesh>& meshes) {
  auto bytes = encode_mesh_buffer(meshes);
  if (!bytes) ADD_FAILURE() << bytes.error();
  return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// The copy allows any offset, aligned or not; the caller must make sure that four bytes follow it.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

std::string material_text_of(const Mesh& mesh) {
  const auto bytes = encoded({mesh});
  // The first record starts after the 12-byte buffer header. Its fourth u32, at 24, is the text
  // length, and the text starts at 12 + 16 = 28.
  return std::string(bytes.begin() + 28, bytes.begin() + 28 + u32_at(bytes, 24));
}

TEST(WireWriterTest, AnEmptyListIsTheBufferHeaderOnly) {
  EXPECT_EQ(encoded({}), mesh_buffer(0).get());
}

TEST(WireWriterTest, AnEmptyMeshTakes18Bytes) {
  // The 18 bytes are the 16-byte record header and the text "[]", not counting the buffer header.
  // A mesh without materials is written as an empty array, not as empty text.
  EXPECT_EQ(encoded({Mesh{}}), mesh_buffer(1).record(0, 0, 0, "[]").get());
}

TEST(WireWriterTest, WritesEveryListInOrder) {
  Mesh m;
  m.triangles = {{0, 1, 2}};
  m.positions = {{0, 1, 2}, {3, 4, 5}, {6, 7, -0.0}};
  m.vertex_materials = std::vector<std::uint32_t>{0, 1, 1};
  m.normals = std::vector<Point3>{{0.1, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  m.uvs = std::vector<Uv>{{0.5f, 0.25f}, {1, 0}, {0, 1}};
  Bytes expected = mesh_buffer(1).record(7, 3, 1, "[]").u32(0).u32(1).u32(2);
  // The comparison is by bytes, so -0.0 must be written with its sign; only the reader normalises
  // it.
  for (double v : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, -0.0}) expected.f64(v);
  expected.u32(0).u32(1).u32(1);
  for (float v : {0.1f, 0.f, 1.f, 0.f, 1.f, 0.f, 1.f, 0.f, 0.f}) expected.f32(v);
  for (float v : {0.5f, 0.25f, 1.f, 0.f, 0.f, 1.f}) expected.f32(v);
  EXPECT_EQ(encoded({m}), expected.get());
}

TEST(WireWriterTest, FlagsFollowTheListsPresentEvenWhenEmpty) {
  Mesh normals_only;
  normals_only.normals = std::vector<Point3>{};
  // The flags are the first u32 of the record, at byte 12. An empty list is still one per position
  // here, since there are no positions, and it sets its bit: 2 for normals, 4 + 1 = 5 below.
  EXPECT_EQ(u32_at(encoded({normals_only}), 12), 2u);
  Mesh uvs_and_materials;
  uvs_and_materials.uvs = std::vector<Uv>{};
  uvs_and_materials.vertex_materials = std::vector<std::uint32_t>{};
  EXPECT_EQ(u32_at(encoded({uvs_and_materials}), 12), 5u);
}

TEST(WireWriterTest, NarrowsNormalsToTheNearestF32) {
  Mesh m;
  m.positions = {{0, 0, 0}};
  m.normals = std::vector<Point3>{{0.1, 1e300, std::nan("")}};
  const auto bytes = encoded({m});
  // Buffer header, record header, the text "[]" and one position of three f64 put the first normal
  // at byte 54.
  const std::size_t at = 12 + 16 + 2 + 24;
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + at, bytes.begin() + at + 4),
            (std::vector<std::uint8_t>{0xCD, 0xCC, 0xCC, 0x3D}));
  float y, z;
  std::memcpy(&y, bytes.data() + at + 4, 4);
  std::memcpy(&z, bytes.data() + at + 8, 4);
  // 1e300 is beyond the f32 range and is written as infinity rather than refused.
  EXPECT_EQ(y, std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(z));
}

TEST(WireWriterTest, WritesTheMaterialTableAsOneCompactArray) {
  Mesh m;
  m.materials = {Json::object({{"m", "abcdefghijk"}})};
  EXPECT_EQ(material_text_of(m), R"([{"m":"abcdefghijk"}])");
  EXPECT_EQ(material_text_of(m).size(), 21u);

  Json ordered = Json::object();
  ordered["m"] = 1;
  ordered["a"] = 0.5;
  m.materials = {ordered, "x", nullptr};
  // Keys stay in the order of insertion, "m" before "a", and the text has no spaces.
  EXPECT_EQ(material_text_of(m), R"([{"m":1,"a":0.5},"x",null])");
}

TEST(WireWriterTest, AnUnwritableMaterialTableBecomesAnEmptyArray) {
  Mesh m;
  // The byte 0xFF is not valid UTF-8. That one entry empties the whole table, the good entry
  // included, yet the encoding itself succeeds.
  m.materials = {Json::object({{"m", "ok"}}), Json("\xff")};
  EXPECT_EQ(material_text_of(m), "[]");
}

TEST(WireWriterTest, RefusesOptionalListsNotOnePerPosition) {
  Mesh m;
  m.positions = {{0, 0, 0}, {1, 1, 1}};
  m.uvs = std::vector<Uv>{{0, 0}};
  // Mesh 0 is valid and mesh 1 has one texture coordinate for two positions. The whole buffer is
  // refused, and the message counts meshes from 0.
  auto bytes = encode_mesh_buffer(std::vector<Mesh>{Mesh{}, m});
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "encode_mesh_buffer: mesh 1 has a texture coordinate list not one per position");
}

TEST(WireWriterTest, ReadingBackKeepsTheMesh) {
  Mesh m;
  m.triangles = {{0, 1, 2}, {2, 1, 0}};
  // These positions hold no NaN or -0.0, which the reader would turn into +0.0; infinity comes
  // back as it is.
  m.positions = {{1.5, -2, 1e300}, {0, 0, 0}, {std::numeric_limits<double>::infinity(), 3, 4}};
  m.materials = {Json::object({{"texture", "brick.png"}, {"scale", 0.25}})};
  m.vertex_materials = std::vector<std::uint32_t>{0, 0, 0};
  m.uvs = std::vector<Uv>{{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}};
  auto decoded = decode_mesh_buffer(encoded({m, Mesh{}}));
  const auto& meshes = std::get<std::vector<Mesh>>(decoded);
  ASSERT_EQ(meshes.size(), 2u);
  EXPECT_EQ(meshes[0].triangles, m.triangles);
  EXPECT_EQ(meshes[0].positions, m.positions);
  EXPECT_EQ(meshes[0].materials, m.materials);
  EXPECT_EQ(meshes[0].vertex_materials, m.vertex_materials);
  EXPECT_EQ(meshes[0].uvs, m.uvs);
  // An absent list must come back absent, not as an empty one.
  EXPECT_FALSE(meshes[0].normals);
  EXPECT_TRUE(meshes[1].materials.empty());
}

}  // namespace
}  // namespace tessel
