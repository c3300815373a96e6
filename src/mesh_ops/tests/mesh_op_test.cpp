// The mesh_op job: bytes and error texts passed through unchanged, the
// library's own texts for requests it cannot run, concurrent calls
// concurrent.
#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "quarn/mesh_ops/mesh_op.h"
#include "tessel/service.h"

namespace quarn::mesh_ops {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reversing the bytes tells the service's answer apart from the request: the eight bytes are no
// palindrome, so a job that handed back its input would fail the comparison.
TEST(MeshOp, TheServiceAnswerIsPassedOnUnchanged) {
  const Bytes request = {'M', 'O', 'P', 'R', 1, 0, 0, 0};
  MeshService reverse = [](std::span<const std::uint8_t> bytes) -> MeshReply { return Bytes(bytes.rbegin(), bytes.rend()); };
  auto reply = mesh_op_job(request, reverse);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, Bytes(request.rbegin(), request.rend()));

  MeshService refusing = [](std::span<const std::uint8_t>) -> MeshReply { return tessel::fail("decode: bad magic"); };
  EXPECT_EQ(mesh_op_job(request, refusing).error(), "decode: bad magic");
}

TEST(MeshOp, TheLibraryAnswersAnEmptyOrUnknownRequestWithItsOwnText) {
  auto empty = mesh_op_job({}, tessel::run_mesh_request);
  ASSERT_FALSE(empty.ok());
  // The expected text comes from calling the service directly, so the test holds the job to
  // passing the text on without fixing the library's wording.
  EXPECT_EQ(empty.error(), tessel::run_mesh_request({}).error());

  const std::string header = R"({"op":"no-such-op"})";
  // The header's length follows the first eight bytes as four bytes, lowest first. This header has
  // 19 characters, giving 19, 0, 0, 0; a single cast byte is enough only while the header stays
  // under 256 characters.
  Bytes request = {'M', 'O', 'P', 'R', 1, 0, 0, 0, static_cast<std::uint8_t>(header.size()), 0, 0, 0};
  request.insert(request.end(), header.begin(), header.end());
  const Bytes buffer = {'M', 'M', 'S', 'H', 1, 0, 0, 0, 0, 0, 0, 0};
  request.insert(request.end(), buffer.begin(), buffer.end());
  // The job takes its request by value, so this passes a copy and the original is still whole for
  // the direct call below.
  auto unknown = mesh_op_job(request, tessel::run_mesh_request);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), tessel::run_mesh_request(request).error());
  // Equal texts alone would also pass if both calls stopped at the framing; finding the name shows
  // the header was read.
  EXPECT_NE(unknown.error().find("no-such-op"), std::string::npos) << unknown.error();
}

TEST(MeshOp, ConcurrentCallsRunAtTheSameTime) {
  // Each call waits inside the service until both are inside: only calls
  // that run concurrently can both answer.
  std::latch both_inside(2);
  MeshService rendezvous = [&](std::span<const std::uint8_t> bytes) -> MeshReply {
    // If calls were run one after the other, the first would wait here forever, so a regression
    // shows as a hang and not as a failed expectation.
    both_inside.arrive_and_wait();
    return Bytes(bytes.begin(), bytes.end());
  };
  Bytes first, second;
  // Each thread writes only its own vector, which is read after the joins. The braces make a
  // request of one byte with the value 1, not one of length 1.
  std::thread a([&] { first = mesh_op_job({1}, rendezvous).value(); });
  std::thread b([&] { second = mesh_op_job({2}, rendezvous).value(); });
  a.join();
  b.join();
  EXPECT_EQ(first, Bytes{1});
  EXPECT_EQ(second, Bytes{2});
}

}  // namespace
}  // namespace quarn::mesh_ops
