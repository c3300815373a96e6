// Checking the operands of a boolean fold.
#include "boolean/operand_checks.h"

#include <optional>
#include <string>
#include <vector>

namespace tessel {
namespace {

// The largest accepted count is 2^27 - 1, so each checked vertex index fits a 28-bit half of an
// edge key.
constexpr std::size_t kPositionLimit = std::size_t{1} << 27;

// An absent list passes, but a present empty one fails unless the mesh has no positions either.
template <typename List>
Status check_list(const std::optional<List>& list, const char* name, std::size_t positions) {
  if (list && list->size() != positions) {
    return fail(std::string(name) + " has " + std::to_string(list->size()) + " entries for " +
                std::to_string(positions) + " positions");
  }
  return ok_status();
}

// The constant-time size checks come before the scan of all triangles, and the first failure is
// the one reported. A mesh without positions passes only if it has no triangles, since even index
// 0 is then out of range.
Status check_operand_mesh(const Mesh& mesh) {
  const std::size_t positions = mesh.positions.size();
  if (positions >= kPositionLimit) {
    return fail(std::to_string(positions) + " positions, not below the limit " + std::to_string(kPositionLimit));
  }
  if (auto s = check_list(mesh.vertex_materials, "the vertex material list", positions); !s) return s;
  if (auto s = check_list(mesh.normals, "the normal list", positions); !s) return s;
  if (auto s = check_list(mesh.uvs, "the texture coordinate list", positions); !s) return s;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (const std::uint32_t index : mesh.triangles[t]) {
      if (index >= positions) {
        return fail("triangle " + std::to_string(t) + " has the vertex index " + std::to_string(index) +
                    ", not below the position count " + std::to_string(positions));
      }
    }
  }
  return ok_status();
}

}  // namespace

// Stops at the first bad operand and puts its zero-based place before the reason, as in "mesh 1:
// triangle 0 has the vertex index 8, not below the position count 8". An empty operand list
// passes.
Status check_boolean_operands(std::span<const Mesh> operands) {
  for (std::size_t i = 0; i < operands.size(); ++i) {
    if (Status s = check_operand_mesh(operands[i]); !s) return fail("mesh " + std::to_string(i) + ": " + s.error());
  }
  return ok_status();
}

}  // namespace tessel
