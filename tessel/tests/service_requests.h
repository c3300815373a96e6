// Request building for the tests that drive run_mesh_request end to end: the
// request bytes of a JSON header and a mesh buffer, the reply bytes of a
// request that must succeed, and a reply's single mesh.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "request_encoding.h"
#include "tessel/mesh.h"
#include "tessel/result.h"
#include "tessel/service.h"
#include "wire/mesh_reader.h"

namespace tessel::testing {

// A request: the magic and version, the header's length and text, then the meshes' buffer.
inline std::vector<std::uint8_t> request_bytes(const std::string& header, std::span<const Mesh> meshes) {
  Result<std::vector<std::uint8_t>> bytes = encode_request(header, meshes);
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error());
  return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

// The reply to a request that must succeed (empty, with a failed expectation, when it does not).
inline std::vector<std::uint8_t> reply_bytes(const std::string& header, std::span<const Mesh> meshes) {
  const Result<std::vector<std::uint8_t>> reply = run_mesh_request(request_bytes(header, meshes));
  EXPECT_TRUE(reply) << (reply ? "" : reply.error());
  return reply ? *reply : std::vector<std::uint8_t>{};
}

// The one mesh of a reply that must hold exactly one (an empty mesh, with a failed expectation, otherwise).
inline Mesh single_reply_mesh(const std::string& header, std::span<const Mesh> meshes) {
  auto decoded = decode_mesh_buffer(reply_bytes(header, meshes));
  auto* list = std::get_if<std::vector<Mesh>>(&decoded);
  EXPECT_TRUE(list && list->size() == 1);
  return list && list->size() == 1 ? std::move(list->front()) : Mesh{};
}

}  // namespace tessel::testing
