// The body of the mesh_op command: one request's raw bytes handed to the
// mesh library's request service on the calling worker thread; its reply
// bytes or its error text are answered unchanged.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "tessel/result.h"

namespace quarn::mesh_ops {

using MeshReply = tessel::Result<std::vector<std::uint8_t>>;

// One request in, its reply out; tessel::run_mesh_request in the
// application, another function in tests and benchmarks.
using MeshService = std::function<MeshReply(std::span<const std::uint8_t> request)>;

// Runs the service on the owned request (an empty one included) and frees
// it once the service has returned. Runs on a worker thread, never the main
// thread; concurrent calls share nothing and run at the same time. The
// reply is sent raw, not as JSON.
MeshReply mesh_op_job(std::vector<std::uint8_t> request, const MeshService& service);

}  // namespace quarn::mesh_ops
