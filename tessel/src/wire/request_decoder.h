// The mesh operation request decoder: magic "MOPR", version 1, the length
// and text of the JSON header, then one mesh buffer with the operands.
#pragma once

#include <cstdint>
#include <span>

#include "tessel/service.h"
#include "wire/mesh_op_error.h"

namespace tessel {

// A header that is not one JSON value gives BadJson, the material table's
// error, as there is no separate header error. Bytes after the last mesh of
// the buffer are ignored.
Decoded<MeshRequest> decode_request(std::span<const std::uint8_t> bytes);

}  // namespace tessel
