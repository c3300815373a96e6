// The "classify" entry while the mesh analysis is not built in: it answers
// the request errors that come before the analysis, and otherwise an error
// text saying that the analysis is unavailable.
#include "classifier/classify_entry.h"

namespace tessel {

MeshOpReply classify_request(std::span<const Mesh> meshes, const Json&) {
  if (meshes.empty()) return {MeshOpReply::Error{"classify needs a mesh"}};
  return {MeshOpReply::Error{"classify: analysis unavailable"}};
}

}  // namespace tessel
