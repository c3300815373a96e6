// The mesh-operation bridge: a carrier only; it reads nothing of the
// request or the reply.
#include "quarn/mesh_ops/mesh_op.h"

namespace quarn::mesh_ops {

MeshReply mesh_op_job(std::vector<std::uint8_t> request, const MeshService& service) {
  MeshReply reply = service(request);
  request = {};  // the request's memory goes before the reply is handed on
  return reply;
}

}  // namespace quarn::mesh_ops
