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

#include "tessel/mesh.h"
#include "tessel/result.h"
#include "tessel/service.h"
#include "wire/mesh_reader.h"
#include "wire/mesh_writer.h"

namespace tessel::testing {

// A request: the magic and version, the header's length and text, then the meshes' buffer.
inline std::vector<std::uint8_t> request_bytes(const std::string& header, std::span<const Mesh> meshes) {
  std::vector<std::uint8_t> bytes{'M', 'O', 'P', 'R', 1, 0, 0, 0};
  const auto length = static_cast<std::uint32_t>(header.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  bytes.insert(bytes.end(), header.begin(), header.end());
  const Result<std::vector<std::uint8_t>> buffer = encode_mesh_buffer(meshes);
  EXPECT_TRUE(buffer);
  if (buffer) bytes.insert(bytes.end(), buffer->begin(), buffer->end());
  return bytes;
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
