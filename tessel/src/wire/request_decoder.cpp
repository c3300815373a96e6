// The mesh operation request decoder.
#include "wire/request_decoder.h"

#include <utility>

#include "json/json_reader.h"
#include "wire/mesh_reader.h"
#include "wire/wire_bytes.h"

namespace tessel {

// Checks the 12-byte prefix field by field, each length test coming before the load it guards,
// then parses the JSON header and hands the remaining bytes to decode_mesh_buffer. The order
// decides which error is reported: a bad header wins over a fault in the mesh buffer. The header
// length is compared with length - 12, which cannot wrap once 12 bytes are known to exist; a
// 40-byte input allows at most 28.
Decoded<MeshRequest> decode_request(std::span<const std::uint8_t> bytes) {
  const std::uint64_t length = bytes.size();
  if (length < 4) return MeshOpError::ends_mid_array();
  if (!has_magic(bytes, "MOPR")) return MeshOpError::not_mesh_buffer();
  if (length < 8) return MeshOpError::ends_mid_array();
  const std::uint32_t version = load_u32(bytes.data() + 4);
  if (version != kWireVersion) return MeshOpError::unsupported_version(version);
  if (length < 12) return MeshOpError::ends_mid_array();
  const std::uint64_t header_length = load_u32(bytes.data() + 8);
  if (header_length > length - 12) return MeshOpError::ends_mid_array();

  const auto header_text = bytes.subspan(12, static_cast<std::size_t>(header_length));
  auto header = read_json(header_text);
  if (auto* fault = std::get_if<JsonFault>(&header)) return MeshOpError::bad_json(json_error_text(*fault));

  auto meshes = decode_mesh_buffer(bytes.subspan(12 + static_cast<std::size_t>(header_length)));
  if (auto* error = std::get_if<MeshOpError>(&meshes)) return std::move(*error);
  return MeshRequest{std::move(std::get<std::vector<Mesh>>(meshes)), std::move(std::get<Json>(header))};
}

}  // namespace tessel
