// The unit normals of a structure's triangles for the simplifier's passes,
// made once on the data-parallel pool and then kept exact while the passes
// edit: an entry is remade whenever its triangle's corners change, and a
// triangle beyond the table is computed when asked for. Every answer is the
// one structure_triangle_normal gives as the structure stands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "predicates/vector.h"
#include "structure/mesh_structure.h"

namespace tessel {

class TriangleNormals {
 public:
  // Adds the normals of the triangles made since the last call (at first,
  // of all of them), on the pool.
  void extend(const MeshStructure& s);

  // Remakes the entries of the given triangles, whose corners an edit has
  // changed; ids beyond the table are left to be computed when asked for.
  void refresh(const MeshStructure& s, std::span<const std::uint32_t> triangles);

  std::optional<Point3> operator()(const MeshStructure& s, std::uint32_t t) const {
    if (t < normals_.size()) return normals_[t];
    return structure_triangle_normal(s, t);
  }

 private:
  std::vector<std::optional<Point3>> normals_;
};

}  // namespace tessel
