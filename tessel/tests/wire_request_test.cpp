// The mesh operation request decoder: the order of its checks, the header as
// one JSON value, and the operands that follow it.
#include <gtest/gtest.h>

#include "wire/request_decoder.h"
#include "wire_test_bytes.h"

namespace tessel {
namespace {

using testing::Bytes;
using testing::mesh_buffer;
using testing::request;

std::string error_of(const std::vector<std::uint8_t>& bytes) {
  auto decoded = decode_request(bytes);
  const auto* error = std::get_if<MeshOpError>(&decoded);
  return error == nullptr ? "decoded" : mesh_error_text(*error);
}

TEST(WireRequestTest, ChecksTheRequestInOrder) {
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* error;
  } cases[] = {
      {{}, "mesh wire buffer ends mid-array"},
      {Bytes().text("MOP"), "mesh wire buffer ends mid-array"},
      {mesh_buffer(0), "not a mesh wire buffer"},
      {Bytes().text("MOPR"), "mesh wire buffer ends mid-array"},
      {Bytes().text("MOPR").u32(2).u32(0), "unsupported mesh wire version 2"},
      {Bytes().text("MOPR").u32(1), "mesh wire buffer ends mid-array"},
      {Bytes().text("MOPR").u32(1).u32(3).text("{}"), "mesh wire buffer ends mid-array"},
      {Bytes().text("MOPR").u32(1).u32(4294967295u).text("{}"), "mesh wire buffer ends mid-array"},
      // A request that ends right after its header has an empty mesh buffer.
      {request("{}"), "mesh wire buffer ends mid-array"},
      {request("{}").text("MOPR").u32(1).u32(0), "not a mesh wire buffer"},
      {request("{}").text("MMSH").u32(3).u32(0), "unsupported mesh wire version 3"},
      // Header faults come before the mesh buffer is looked at.
      {request("{").bytes(mesh_buffer(0)), "material table is not valid JSON: unexpected end of input; expected string literal at line 1 column 2"},
      {request("{} x").text("junk"), "material table is not valid JSON: invalid literal at line 1 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.bytes), c.error);
}

TEST(WireRequestTest, AnEmptyHeaderIsABadJsonError) {
  EXPECT_EQ(error_of(request("").bytes(mesh_buffer(0))).rfind("material table is not valid JSON: ", 0), 0u);
}

TEST(WireRequestTest, DecodesHeaderAndOperands) {
  auto decoded = decode_request(request(" {\"op\":\"union\",\"x\":[1]}\n").bytes(mesh_buffer(2).record(0, 0, 0, "").record(0, 0, 0, "[{}]")).text("trailing"));
  const auto& r = std::get<MeshRequest>(decoded);
  EXPECT_EQ(r.header.dump(), R"({"op":"union","x":[1]})");
  ASSERT_EQ(r.meshes.size(), 2u);
  EXPECT_EQ(r.meshes[1].materials.size(), 1u);
}

}  // namespace
}  // namespace tessel
