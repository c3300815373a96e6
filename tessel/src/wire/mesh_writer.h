// The mesh buffer writer: a list of meshes to one mesh buffer (magic "MMSH").
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tessel/mesh.h"
#include "tessel/result.h"

namespace tessel {

// Writes "MMSH", version 1 and the mesh count, then per mesh its flags (1
// vertex materials, 2 normals, 4 texture coordinates, from the optional
// lists present), V, T, the material table as one compact JSON array ("[]"
// when it cannot be written), triangles, positions bit for bit, vertex
// materials, normals rounded to the nearest f32, texture coordinates.
// Fails only for a mesh that no buffer can describe: a count or material
// text beyond the u32 range, or an optional list whose length differs from
// the position count.
Result<std::vector<std::uint8_t>> encode_mesh_buffer(std::span<const Mesh> meshes);

}  // namespace tessel
