// The mesh buffer reader: bytes of a mesh buffer (magic "MMSH") to the list
// of meshes it holds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tessel/mesh.h"
#include "wire/mesh_op_error.h"

namespace tessel {

// Reads one mesh buffer from the start of bytes; bytes after its last record
// are ignored. On an error, the meshes read so far are dropped. Memory
// reserved never exceeds what the length of bytes can justify.
Decoded<std::vector<Mesh>> decode_mesh_buffer(std::span<const std::uint8_t> bytes);

}  // namespace tessel
