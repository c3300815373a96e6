// The "classify" entry of the request dispatcher: the classification report
// of the first mesh of a request, answered as compact JSON text.
#pragma once

#include <span>

#include "tessel/mesh.h"
#include "tessel/service.h"

namespace tessel {

// Answers Json with the report text, or Error "classify needs a mesh" when
// the request holds no mesh. Meshes after the first are ignored; the
// header's "dsi" selects the self-intersection search.
MeshOpReply classify_request(std::span<const Mesh> meshes, const Json& header);

}  // namespace tessel
