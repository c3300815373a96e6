// The box of a mesh's positions.
#pragma once

#include "bvh/aabb.h"
#include "tessel/mesh.h"

namespace tessel {

// Every position counts, used by a triangle or not; empty without positions.
inline Aabb position_box(const Mesh& mesh) {
  Aabb box;
  for (const Point3& p : mesh.positions) box.include(p);
  return box;
}

}  // namespace tessel
