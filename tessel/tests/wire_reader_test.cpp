// The mesh buffer reader: layout, the order of its checks, bounded
// reservations and the values it normalises.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "wire/array_readers.h"
#include "wire/mesh_reader.h"
#include "wire_test_bytes.h"

namespace tessel {
namespace {

using testing::Bytes;
using testing::mesh_buffer;

// Success comes back as the text "decoded", so a test that expects an error fails with a readable
// comparison when the buffer is accepted.
std::string error_of(const std::vector<std::uint8_t>& bytes) {
  auto decoded = decode_mesh_buffer(bytes);
  const auto* error = std::get_if<MeshOpError>(&decoded);
  return error == nullptr ? "decoded" : mesh_error_text(*error);
}

// A decode error is recorded as a test failure with its text and gives an empty list; ADD_FAILURE
// does not stop the calling test.
std::vector<Mesh> meshes_of(const std::vector<std::uint8_t>& bytes) {
  auto decoded = decode_mesh_buffer(bytes);
  if (auto* error = std::get_if<MeshOpError>(&decoded)) ADD_FAILURE() << mesh_error_text(*error);
  auto* meshes = std::get_if<std::vector<Mesh>>(&decoded);
  return meshes == nullptr ? std::vector<Mesh>{} : std::move(*meshes);
}

// One triangle over three positions, with the optional lists that flags name.
Bytes one_triangle(std::uint32_t flags, std::string_view materials = "") {
  // The triangle comes before the positions, and the optional lists follow in the order of their
  // flag bits. With flags 0 and no material text the buffer has 12 + 16 + 12 + 72 = 112 bytes;
  // flags 7 add 12 + 36 + 24 more. Other tests rely on the last byte belonging to the last list
  // present.
  Bytes b = mesh_buffer(1).record(flags, 3, 1, materials).u32(0).u32(1).u32(2);
  for (int i = 0; i < 9; ++i) b.f64(i);
  if (flags & 1) b.u32(0).u32(0).u32(1);
  if (flags & 2) for (int i = 0; i < 9; ++i) b.f32(0.5f);
  if (flags & 4) for (int i = 0; i < 6; ++i) b.f32(0.25f);
  return b;
}

// Each field is judged as soon as its own bytes are there: "mmshxyz" fails on its first four bytes
// although the version is cut short, and version 2 is refused although no mesh count follows. A
// count of 4294967295 with no record behind it has to end in the same error as a count of 1.
TEST(WireReaderTest, ChecksHeaderFieldsInOrder) {
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {{}, "mesh wire buffer ends mid-array"},
      {Bytes().text("MMS"), "mesh wire buffer ends mid-array"},
      {Bytes().text("MOPR"), "not a mesh wire buffer"},
      {Bytes().text("mmshxyz"), "not a mesh wire buffer"},
      {Bytes().text("MMSH"), "mesh wire buffer ends mid-array"},
      {Bytes().text("MMSHxyz"), "mesh wire buffer ends mid-array"},
      {Bytes().text("MMSH").u32(2), "unsupported mesh wire version 2"},
      {Bytes().text("MMSH").u32(0).u32(0), "unsupported mesh wire version 0"},
      {Bytes().text("MMSH").u32(1).text("abc"), "mesh wire buffer ends mid-array"},
      {mesh_buffer(1), "mesh wire buffer ends mid-array"},
      {mesh_buffer(4294967295u), "mesh wire buffer ends mid-array"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.error);
}

TEST(WireReaderTest, NoMeshesWithOrWithoutTrailingBytes) {
  EXPECT_TRUE(meshes_of(mesh_buffer(0)).empty());
  EXPECT_TRUE(meshes_of(mesh_buffer(0).text("trailing")).empty());
}

TEST(WireReaderTest, ReadsEveryListOfARecord) {
  const auto meshes = meshes_of(one_triangle(7, R"([{"m":"wood","a":1},{"m":"slate"}])"));
  ASSERT_EQ(meshes.size(), 1u);
  const Mesh& m = meshes[0];
  EXPECT_EQ(m.triangles, (std::vector<TriangleIndices>{{0, 1, 2}}));
  EXPECT_EQ(m.positions, (std::vector<Point3>{{0, 1, 2}, {3, 4, 5}, {6, 7, 8}}));
  EXPECT_EQ(m.vertex_materials, (std::vector<std::uint32_t>{0, 0, 1}));
  EXPECT_EQ(m.normals, (std::vector<Point3>(3, {0.5, 0.5, 0.5})));
  EXPECT_EQ(m.uvs, (std::vector<Uv>(3, {0.25f, 0.25f})));
  ASSERT_EQ(m.materials.size(), 2u);
  // The text has "m" before "a", so this holds only if objects keep the order of their keys; a
  // table sorted by key would begin with "a".
  EXPECT_EQ(m.materials[0].begin().key(), "m");
  EXPECT_EQ(m.materials[1]["m"], "slate");
}

TEST(WireReaderTest, FlagsDecideWhichOptionalListsArePresent) {
  const auto plain = meshes_of(one_triangle(0));
  EXPECT_FALSE(plain[0].vertex_materials || plain[0].normals || plain[0].uvs);
  // Bits 3 to 31 are ignored.
  const auto high = meshes_of(one_triangle(0xFFFFFFF8u | 2u));
  // The flags are 0xFFFFFFFA, with bits 0 and 2 clear and bit 1 set. The helper wrote normals
  // only, so a reader that took a high bit for a further list would run past the end.
  EXPECT_FALSE(high[0].vertex_materials || high[0].uvs);
  EXPECT_TRUE(high[0].normals);
}

// An array gives one material per element, and any other single value in these cases counts as one
// material. Empty text is accepted as no materials, though it is not valid JSON.
TEST(WireReaderTest, ReadsTheMaterialTable) {
  const struct {
    std::string_view text;
    std::size_t entries;
  } cases[] = {{"", 0}, {"[]", 0}, {"{\"m\":\"x\"}", 1}, {"\"x\"", 1}, {"null", 1}, {"[1,2,3]", 3}, {"[1] \n", 1}};
  for (const auto& c : cases) EXPECT_EQ(meshes_of(one_triangle(0, c.text))[0].materials.size(), c.entries) << c.text;
  // A bare null is one material whose value is null, unlike empty text, which gives none.
  EXPECT_EQ(meshes_of(one_triangle(0, "null"))[0].materials[0], nullptr);
}

TEST(WireReaderTest, ABadMaterialTableIsABadJsonError) {
  EXPECT_EQ(error_of(one_triangle(0, "[1]x")), "material table is not valid JSON: invalid literal at line 1 column 4");
  // A byte order mark before the array is refused. Searching backwards from position 0 tests for a
  // prefix only, so the parser's own wording stays open here.
  EXPECT_EQ(error_of(one_triangle(0, "\xEF\xBB\xBF[]")).rfind("material table is not valid JSON: ", 0), 0u);
}

TEST(WireReaderTest, ArraysPastTheEndWinOverABadMaterialTable) {
  // This buffer has two faults, a last position one byte short and text that is no JSON. The size
  // error must be the one reported.
  EXPECT_EQ(error_of(one_triangle(0, "not json").drop_last(1)), "mesh wire buffer ends mid-array");
}

TEST(WireReaderTest, EveryArrayIsCheckedAgainstTheEnd) {
  // Each value puts a different list at the end: positions for 0, material indices for 1, normals
  // for 2, texture coordinates for 4. With 7 the texture coordinates are cut after all the others.
  for (std::uint32_t flags : {0u, 1u, 2u, 4u, 7u}) {
    EXPECT_EQ(error_of(one_triangle(flags).drop_last(1)), "mesh wire buffer ends mid-array") << flags;
  }
  // A material length beyond the end, and counts whose arrays would exceed any buffer.
  EXPECT_EQ(error_of(mesh_buffer(1).u32(0).u32(0).u32(0).u32(4294967295u)), "mesh wire buffer ends mid-array");
  // The triangles alone would need 12 * 4294967295 = 51539607540 bytes, which does not fit in 32
  // bits, so the size check has to be done in wider arithmetic.
  EXPECT_EQ(error_of(mesh_buffer(1).record(7, 4294967295u, 4294967295u, "")), "mesh wire buffer ends mid-array");
}

TEST(WireReaderTest, AShortRecordDropsTheMeshesBeforeIt) {
  // The first record is complete and the second lacks one byte of its only normal. The decoder
  // answers either a list or an error, so the complete mesh is not handed out.
  Bytes b = mesh_buffer(2).record(0, 0, 0, "");
  b.record(2, 1, 0, "").f64(0).f64(0).f64(0).f32(1).f32(0).f32(0).drop_last(1);
  EXPECT_EQ(error_of(b), "mesh wire buffer ends mid-array");
}

// In positions NaN and -0.0 both become +0.0 while infinities stay. Normals keep NaN and the sign
// of zero.
TEST(WireReaderTest, NormalisesPositionZerosAndNaNsButNotNormals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Bytes b = mesh_buffer(1).record(2, 2, 0, "").f64(nan).f64(-0.0).f64(inf).f64(-inf).f64(1).f64(-2);
  b.f32(std::numeric_limits<float>::quiet_NaN()).f32(-0.0f).f32(0.1f).f32(0).f32(0).f32(0);
  const auto meshes = meshes_of(b);
  const Point3 a = meshes[0].positions[0];
  // The bits are compared because -0.0 == 0.0 would let an unchanged negative zero pass.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a.x), 0u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a.y), 0u);
  EXPECT_EQ(a.z, inf);
  EXPECT_EQ(meshes[0].positions[1], (Point3{-inf, 1, -2}));
  const Point3 n = (*meshes[0].normals)[0];
  EXPECT_TRUE(std::isnan(n.x));
  EXPECT_TRUE(std::signbit(n.y));
  // The normal is the f32 value widened, which differs from the double 0.1.
  EXPECT_EQ(n.z, static_cast<double>(0.1f));
}

TEST(WireReaderTest, PassesTriangleIndicesThrough) {
  // The mesh has no positions at all, yet indices 5 and 4294967295 are accepted: the reader does
  // not check them against the position count.
  const auto meshes = meshes_of(mesh_buffer(1).record(0, 0, 1, "").u32(5).u32(4294967295u).u32(0));
  EXPECT_EQ(meshes[0].triangles[0], (TriangleIndices{5, 4294967295u, 0}));
}

TEST(WireReaderTest, ReadsF64GroupsBitForBit) {
  // The quiet bit of this NaN is clear, so a conversion that quiets it would change the bits and
  // show up below.
  const std::uint64_t payload_nan = 0x7FF0000000000123u;
  std::vector<std::uint8_t> bytes = Bytes().f64(1.0).f64(-0.0).f64(std::bit_cast<double>(payload_nan));
  // 1.0 is 0x3FF0000000000000, so this pins the little-endian order of the test bytes before the
  // reader is tried on them.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 8),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
  std::vector<double> values(3);
  ASSERT_EQ(read_f64_groups(bytes, 8, values), 3u);
  EXPECT_EQ(values[0], 1.0);
  // Unlike mesh positions, these values are not normalised: the sign of zero survives.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(values[1]), 0x8000000000000000u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(values[2]), payload_nan);

  EXPECT_EQ(read_f64_groups(std::span(bytes).first(20), 8, values), 2u);  // the last four bytes are no whole group
  EXPECT_EQ(read_f64_groups(std::span(bytes).first(0), 8, values), 0u);
}

}  // namespace
}  // namespace tessel
