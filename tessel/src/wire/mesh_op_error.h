// The errors of the mesh buffer reader and of the request decoder, and the
// texts the service answers for them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace tessel {

struct MeshOpError {
  enum class Kind { NotMeshBuffer, UnsupportedVersion, EndsMidArray, BadJson };

  Kind kind;
  std::uint32_t version;    // UnsupportedVersion: the version found
  std::string description;  // BadJson: the JSON reader's description of the fault (json_error_text)

  static MeshOpError not_mesh_buffer() { return {Kind::NotMeshBuffer, 0, {}}; }
  static MeshOpError unsupported_version(std::uint32_t found) { return {Kind::UnsupportedVersion, found, {}}; }
  static MeshOpError ends_mid_array() { return {Kind::EndsMidArray, 0, {}}; }
  static MeshOpError bad_json(std::string text) { return {Kind::BadJson, 0, std::move(text)}; }
};

// A decoder's result: the decoded value or the error that ended the decode.
template <typename T>
using Decoded = std::variant<T, MeshOpError>;

// "not a mesh wire buffer", "unsupported mesh wire version " + n,
// "mesh wire buffer ends mid-array", "material table is not valid JSON: " + description.
std::string mesh_error_text(const MeshOpError& error);

}  // namespace tessel
