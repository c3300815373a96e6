// Texts of the mesh buffer and request decoding errors.
#include "wire/mesh_op_error.h"

namespace tessel {

std::string mesh_error_text(const MeshOpError& error) {
  switch (error.kind) {
    case MeshOpError::Kind::NotMeshBuffer: return "not a mesh wire buffer";
    case MeshOpError::Kind::UnsupportedVersion: return "unsupported mesh wire version " + std::to_string(error.version);
    case MeshOpError::Kind::EndsMidArray: return "mesh wire buffer ends mid-array";
    case MeshOpError::Kind::BadJson: return "material table is not valid JSON: " + error.description;
  }
  return {};
}

}  // namespace tessel
