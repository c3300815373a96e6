// The request dispatcher: the header's "op" selects the operation; the
// boolean operations fold all operands in the boolean engine, "classify"
// analyses the first one.
#include <string>
#include <utility>

#include "classifier/classify_entry.h"
#include "request_header.h"
#include "tessel/boolean.h"
#include "tessel/service.h"

namespace tessel {
namespace {

// Exactly one mesh: the result, or an empty mesh when there was no operand.
MeshOpReply boolean_reply(Result<std::optional<Mesh>> result) {
  if (!result) return {MeshOpReply::Error{std::move(result).take_error().text}};
  std::vector<Mesh> meshes(1);
  if (result->has_value()) meshes.front() = std::move(**result);
  return {MeshOpReply::Meshes{std::move(meshes)}};
}

}  // namespace

bool is_mesh_op(std::string_view op) {
  return op == "union" || op == "subtract" || op == "intersect" || op == "classify";
}

MeshOpReply dispatch_mesh_op(const MeshRequest& request) {
  const BooleanOptions options{0, header_plane_handling(request.header)};
  const std::string_view op = header_op(request.header);
  if (op == "union") return boolean_reply(boolean_union(request.meshes, options));
  if (op == "subtract") return boolean_reply(boolean_subtract(request.meshes, options));
  if (op == "intersect") return boolean_reply(boolean_intersect(request.meshes, options));
  if (op == "classify") return classify_request(request.meshes, request.header);
  return {MeshOpReply::Error{"unknown mesh operation '" + std::string(op) + "'"}};
}

}  // namespace tessel
