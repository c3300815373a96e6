// Checks of the service on decoded meshes.
#include "mesh/operand_checks.h"

#include <string>

namespace tessel {
namespace {

// Refuses meshes with counts or indices that later code could not handle, reporting the first
// violation as a failed Status whose text starts with the mesh's place in the request. The counts
// come first, so an oversized mesh is refused before its triangles are walked.
std::string mesh_name(std::size_t mesh_index) { return "mesh " + std::to_string(mesh_index); }

}  // namespace

Status check_mesh_counts(std::size_t mesh_index, std::uint64_t vertex_count, std::uint64_t triangle_count) {
  if (vertex_count >= kVertexCountLimit) {
    return fail(mesh_name(mesh_index) + ": vertex count " + std::to_string(vertex_count) + " is not below the limit " +
                std::to_string(kVertexCountLimit));
  }
  if (triangle_count >= kTriangleCountLimit) {
    return fail(mesh_name(mesh_index) + ": triangle count " + std::to_string(triangle_count) +
                " is not below the limit " + std::to_string(kTriangleCountLimit));
  }
  return ok_status();
}

Status check_operand(const Mesh& mesh, std::size_t mesh_index) {
  if (auto counts = check_mesh_counts(mesh_index, mesh.positions.size(), mesh.triangles.size()); !counts) return counts;
  const std::uint64_t vertex_count = mesh.positions.size();
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (const std::uint32_t index : mesh.triangles[t]) {
      // Indices start at zero, so one equal to the vertex count is already out of range. A mesh
      // with triangles but no positions fails at its very first index.
      if (index >= vertex_count) {
        return fail(mesh_name(mesh_index) + ": triangle " + std::to_string(t) + " has the vertex index " +
                    std::to_string(index) + ", not below the vertex count " + std::to_string(vertex_count));
      }
    }
  }
  return ok_status();
}

}  // namespace tessel
