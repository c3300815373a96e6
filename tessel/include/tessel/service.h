// The mesh operation service: one request in, one reply out. A request
// (magic "MOPR") holds a JSON header that names the operation and one mesh
// buffer with the operands; the reply is a mesh buffer for "union",
// "subtract" and "intersect", the report's JSON text for "classify", or an
// error text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tessel/mesh.h"
#include "tessel/result.h"

namespace tessel {

// Version of the request and buffer formats, answered by tessel_version.
inline constexpr std::uint32_t kServiceVersion = 1;

// A decoded request: the operands in request order and the header as read.
struct MeshRequest {
  std::vector<Mesh> meshes;
  Json header;
};

// What an operation answers.
struct MeshOpReply {
  // Written as one mesh buffer.
  struct Meshes {
    std::vector<Mesh> meshes;
  };
  // Sent as the text's UTF-8 bytes.
  struct Json {
    std::string text;
  };
  // Sent as the error text.
  struct Error {
    std::string text;
  };

  std::variant<Meshes, Json, Error> value;
};

// Runs one mesh operation request and answers the reply bytes or the error
// text. Keeps nothing between calls; safe to call from several threads at once.
Result<std::vector<std::uint8_t>> run_mesh_request(std::span<const std::uint8_t> request);

// Runs the operation that the header's "op" names on the request's meshes.
MeshOpReply dispatch_mesh_op(const MeshRequest& request);

// Whether `op` names one of the operations that `dispatch_mesh_op` runs.
bool is_mesh_op(std::string_view op);

}  // namespace tessel
