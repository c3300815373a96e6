// The checks the service makes on every decoded mesh before any operation
// runs. The buffer reader lets any index through, but the triangle structure
// and the boolean engine read positions at triangle indices, and pack vertex
// ids into edge keys and node numbers that collide silently beyond their width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tessel/mesh.h"
#include "tessel/result.h"

namespace tessel {

// Vertex counts must stay below 2^27 (the width of an edge key's half),
// triangle counts below 2^31.
inline constexpr std::uint64_t kVertexCountLimit = std::uint64_t{1} << 27;
inline constexpr std::uint64_t kTriangleCountLimit = std::uint64_t{1} << 31;

// Errors name the mesh by its place in the request: "mesh 2: ...".
Status check_mesh_counts(std::size_t mesh_index, std::uint64_t vertex_count, std::uint64_t triangle_count);

// The counts, then every triangle index against the vertex count.
Status check_operand(const Mesh& mesh, std::size_t mesh_index);

}  // namespace tessel
