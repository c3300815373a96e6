// The bytes of a mesh request and the triangle count of a reply's first mesh,
// without test assertions, so that tests and benchmarks build requests alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tessel/mesh.h"
#include "tessel/result.h"
#include "wire/mesh_writer.h"

namespace tessel::testing {

// A request: the magic and version, the header's length and text, then the meshes' buffer.
inline Result<std::vector<std::uint8_t>> encode_request(const std::string& header, std::span<const Mesh> meshes) {
  Result<std::vector<std::uint8_t>> buffer = encode_mesh_buffer(meshes);
  if (!buffer) return buffer;
  std::vector<std::uint8_t> bytes{'M', 'O', 'P', 'R', 1, 0, 0, 0};
  const auto length = static_cast<std::uint32_t>(header.size());
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), buffer->begin(), buffer->end());
  return bytes;
}

// The triangle count of a reply's first mesh (it stands at byte 20 of the reply).
inline std::uint32_t reply_triangles(const std::vector<std::uint8_t>& reply) {
  std::uint32_t triangles = 0;
  for (int i = 0; i < 4; ++i) triangles |= static_cast<std::uint32_t>(reply[20 + i]) << (8 * i);
  return triangles;
}

}  // namespace tessel::testing
