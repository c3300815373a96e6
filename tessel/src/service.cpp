// The request service, the library's one entry for the application shell:
// decode the request, check the operation's name, then its meshes, dispatch,
// encode the reply.
#include "tessel/service.h"

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "mesh/operand_checks.h"
#include "request_header.h"
#include "wire/mesh_writer.h"
#include "wire/request_decoder.h"

namespace tessel {
namespace {

struct ReplyBytes {
  Result<std::vector<std::uint8_t>> operator()(MeshOpReply::Meshes& reply) const {
    return encode_mesh_buffer(reply.meshes);
  }
  Result<std::vector<std::uint8_t>> operator()(MeshOpReply::Json& reply) const {
    return std::vector<std::uint8_t>(reply.text.begin(), reply.text.end());
  }
  Result<std::vector<std::uint8_t>> operator()(MeshOpReply::Error& reply) const { return fail(std::move(reply.text)); }
};

Result<std::vector<std::uint8_t>> serve(std::span<const std::uint8_t> request_bytes) {
  auto decoded = decode_request(request_bytes);
  if (auto* error = std::get_if<MeshOpError>(&decoded)) return fail(mesh_error_text(*error));
  const MeshRequest& request = std::get<MeshRequest>(decoded);
  // An operation that is not there is the answer before any mesh is checked.
  if (!is_mesh_op(header_op(request.header))) {
    MeshOpReply unknown = dispatch_mesh_op(request);
    return std::visit(ReplyBytes{}, unknown.value);
  }
  for (std::size_t i = 0; i < request.meshes.size(); ++i) {
    if (auto checked = check_operand(request.meshes[i], i); !checked) return std::move(checked).take_error();
  }
  MeshOpReply reply = dispatch_mesh_op(request);
  return std::visit(ReplyBytes{}, reply.value);
}

}  // namespace

Result<std::vector<std::uint8_t>> run_mesh_request(std::span<const std::uint8_t> request) {
#if defined(__cpp_exceptions)
  // One huge request must not end the application that hosts the library.
  try {
    return serve(request);
  } catch (const std::bad_alloc& e) {
    return fail(std::string("run_mesh_request: out of memory: ") + e.what());
  } catch (const std::length_error& e) {
    return fail(std::string("run_mesh_request: a list would exceed its maximum size: ") + e.what());
  }
#else
  // Without exceptions (the WebAssembly build) a failed allocation traps.
  return serve(request);
#endif
}

}  // namespace tessel
