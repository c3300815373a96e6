// Boundary loops of a planar triangle structure: the edges of a triangle group
// that no matching neighbour shares, walked into loops whose points carry the
// first source vertex id of their vertex.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "geom2d/point2.h"
#include "mesh_structure2d/structure2d.h"

namespace tessel {

// The source id of a vertex that carries none.
inline constexpr std::uint64_t kNoSourceId = std::numeric_limits<std::uint64_t>::max();

struct BoundaryPoint2d {
  Point2 position;
  // The first source vertex id welded into the vertex, or kNoSourceId.
  std::uint64_t source_id = kNoSourceId;
};

// The start vertex of each boundary edge of the loop, in walking order. A
// closed loop returned to its first vertex, which is not repeated; an open one
// ran into a vertex with no free boundary edge left.
struct BoundaryLoop2d {
  std::vector<BoundaryPoint2d> points;
  bool closed = false;
};

// The boundary of the live triangles whose slots stand in `group` (all live
// triangles when it is absent), in the order of the loops' first edges.
// Edges keep their triangles' corner order, so counter-clockwise triangles
// give a counter-clockwise outer loop and clockwise hole loops.
std::vector<BoundaryLoop2d> structure2d_boundary(const MeshStructure2d& structure,
                                                 std::optional<std::span<const std::uint64_t>> group);

}  // namespace tessel
