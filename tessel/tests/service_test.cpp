// The request service: operation names, the header keys, the checks on
// decoded meshes and the exact replies of the operations without operands.
#include <gtest/gtest.h>

#include "mesh/operand_checks.h"
#include "request_header.h"
#include "tessel/boolean.h"
#include "tessel/service.h"
#include "wire_test_bytes.h"

namespace tessel {
namespace {

using testing::Bytes;
using testing::mesh_buffer;
using testing::request;

// Sends hand-built request bytes through run_mesh_request and compares the reply bytes or the
// error text exactly. This helper reduces a result to one string, with "replied" standing for
// success, so a table can list the expected errors. The cases also pin the order of the checks: an
// unknown operation is reported before a bad triangle index, and a bad index before any operation
// runs. Count limits and header keys are tested by calling their functions directly.
std::string error_of(const std::vector<std::uint8_t>& bytes) {
  auto reply = run_mesh_request(bytes);
  return reply ? "replied" : reply.error();
}

Json header(std::string_view text) { return Json::parse(text); }

TEST(ServiceTest, BooleansWithoutOperandsAnswerOneEmptyMesh) {
  // One mesh with no triangles, no vertices and the text "[]" is the whole expected reply, so a
  // boolean with nothing to work on still answers with a mesh and not with an error.
  const std::vector<std::uint8_t> empty_mesh = mesh_buffer(1).record(0, 0, 0, "[]");
  for (const char* op : {"union", "subtract", "intersect"}) {
    auto reply = run_mesh_request(request(std::string("{\"op\":\"") + op + "\"}").bytes(mesh_buffer(0)));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(*reply, empty_mesh) << op;
    // The fixed size catches a layout change made alike in the writer and in the helper that
    // builds the expected bytes.
    EXPECT_EQ(reply->size(), 30u);
  }
}

TEST(ServiceTest, TrailingBytesAfterTheLastMeshAreIgnored) {
  // The three extra bytes follow a complete buffer of zero meshes and must change neither the
  // success nor the size of the reply.
  auto reply = run_mesh_request(request(R"({"op":"union","ph":"implicit"})").bytes(mesh_buffer(0)).text("xyz"));
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->size(), 30u);
}

TEST(ServiceTest, NamesNoOtherOperation) {
  const struct {
    const char* header;
    // A header that is not an object, a missing key and a value that is not a string all read as
    // the empty name, so they share one message. Names are matched exactly: a capital letter or a
    // trailing space makes them unknown.
    const char* error;
  } cases[] = {
      {"{}", "unknown mesh operation ''"},
      {"[\"union\"]", "unknown mesh operation ''"},
      {"7", "unknown mesh operation ''"},
      {"{\"op\":1}", "unknown mesh operation ''"},
      {"{\"op\":\"\"}", "unknown mesh operation ''"},
      {"{\"op\":\"Union\"}", "unknown mesh operation 'Union'"},
      {"{\"op\":\"union \"}", "unknown mesh operation 'union '"},
      {"{\"op\":\"fillHoles\"}", "unknown mesh operation 'fillHoles'"},
      {"{\"op\":\"simplify\",\"target\":0.5}", "unknown mesh operation 'simplify'"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(request(c.header).bytes(mesh_buffer(0))), c.error);
}

TEST(ServiceTest, ClassifyNeedsAMesh) {
  // Unlike the booleans, classify has no empty answer, so zero meshes is an error.
  EXPECT_EQ(error_of(request(R"({"op":"classify","dsi":false})").bytes(mesh_buffer(0))), "classify needs a mesh");
}

TEST(ServiceTest, DecodeErrorsAreTheReply) {
  EXPECT_EQ(error_of({}), "mesh wire buffer ends mid-array");
  // A bare mesh buffer lacks the start of a request, and that is reported before any header is
  // read.
  EXPECT_EQ(error_of(mesh_buffer(0)), "not a mesh wire buffer");
}

TEST(ServiceTest, RefusesATriangleIndexNotBelowTheVertexCount) {
  // Mesh 0 is valid, so the error has to name mesh 1. There the second triangle is 2, 3, 0 over
  // three vertices, and its index 3 equals the count, the smallest value out of range. Meshes and
  // triangles are both numbered from 0 in the message.
  Bytes operands = mesh_buffer(2).record(0, 3, 1, "").u32(0).u32(1).u32(2);
  for (int i = 0; i < 9; ++i) operands.f64(i);
  operands.record(0, 3, 2, "").u32(0).u32(1).u32(2).u32(2).u32(3).u32(0);
  for (int i = 0; i < 9; ++i) operands.f64(i);
  // Before any operation runs; a name that is no operation is answered first.
  const struct {
    const char* header;
    const char* error;
  } cases[] = {
      {R"({"op":"union"})", "mesh 1: triangle 1 has the vertex index 3, not below the vertex count 3"},
      {R"({"op":"subtract"})", "mesh 1: triangle 1 has the vertex index 3, not below the vertex count 3"},
      {R"({"op":"classify"})", "mesh 1: triangle 1 has the vertex index 3, not below the vertex count 3"},
      {R"({"op":"none"})", "unknown mesh operation 'none'"},
      {R"({"op":"Union"})", "unknown mesh operation 'Union'"},
      {R"({})", "unknown mesh operation ''"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(request(c.header).bytes(operands)), c.error) << c.header;
}

TEST(ServiceTest, RefusesCountsThatEdgeKeysAndNodeNumbersCannotHold) {
  // Both counts are one below their limits, 2^27 vertices and 2^31 triangles. The calls below use
  // the limits themselves, which are already refused.
  EXPECT_TRUE(check_mesh_counts(0, (1u << 27) - 1, (1u << 31) - 1));
  EXPECT_EQ(check_mesh_counts(2, 1u << 27, 0).error(), "mesh 2: vertex count 134217728 is not below the limit 134217728");
  EXPECT_EQ(check_mesh_counts(0, 3, 1u << 31).error(),
            "mesh 0: triangle count 2147483648 is not below the limit 2147483648");
}

TEST(ServiceTest, ReadsHeaderKeysOnlyWithTheirTypes) {
  const struct {
    const char* header;
    std::uint8_t plane_handling;
    bool dsi;
  } cases[] = {
      {"{}", kPlaneHandlingDefault, true},
      {"[]", kPlaneHandlingDefault, true},
      {R"({"ph":"polygon","dsi":false})", kPlaneHandlingPolygon, false},
      {R"({"ph":"implicit","dsi":true})", kPlaneHandlingImplicit, true},
      {R"({"ph":"auto","dsi":"false"})", kPlaneHandlingDefault, true},
      {R"({"ph":"Polygon","dsi":0})", kPlaneHandlingDefault, true},
      {R"({"ph":"implicit ","dsi":null})", kPlaneHandlingDefault, true},
      {R"({"ph":2})", kPlaneHandlingDefault, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(header_plane_handling(header(c.header)), c.plane_handling) << c.header;
    EXPECT_EQ(header_dsi(header(c.header)), c.dsi) << c.header;
  }
  EXPECT_EQ(header_op(header(R"({"op":"classify"})")), "classify");
}

}  // namespace
}  // namespace tessel
