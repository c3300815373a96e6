// Attribute transfer onto re-triangulated coplanar regions: the corner
// samples of a cluster's source triangles, and an index over one region's
// source triangles in its cluster frame that turns a frame point into a
// corner with the position, normal, texture coordinate and material of the
// source surface under it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "coplanar_projection/cluster_frame.h"
#include "mesh_structure2d/structure2d.h"
#include "predicates/corner.h"
#include "seeded_hash.h"

namespace tessel {

// One present record per listed triangle, in list order; every sample is
// absent when the mesh has no per-vertex materials.
std::vector<std::optional<TriangleCornerAttributes2d>> coplanar_attributes_gather(
    const Mesh& mesh, std::span<const std::uint32_t> triangles);

struct AttributeSourceTriangle {
  std::array<Point2, 3> points;
  double inverse_determinant = 0;
  std::array<std::uint32_t, 3> vertices{};
};

struct SnapVertex {
  double x = 0;
  double y = 0;
  std::uint32_t vertex = 0;
};

using GridKey = std::pair<std::int64_t, std::int64_t>;

// Borrows the mesh and the material map, which must outlive it.
struct CoplanarAttributeIndex {
  std::vector<AttributeSourceTriangle> triangles;  // non-zero projected area, input order
  std::vector<std::uint64_t> all_triangles;
  const Mesh* mesh = nullptr;
  std::unordered_map<GridKey, SnapVertex, SeededHash> vertex_map;
  std::unordered_map<GridKey, std::vector<std::uint64_t>, SeededHash> cell_map;
  ClusterFrame frame;
  std::optional<std::span<const std::uint32_t>> material_map;
  double cell_size = 1.0;
};

// Snap quantum of the vertex snap, in frame units.
inline constexpr double kSnapQuantum = 2.8284271247461903e-6;

CoplanarAttributeIndex coplanar_attributes_index(const Mesh& mesh, std::span<const std::uint32_t> triangles,
                                                 const ClusterFrame& frame,
                                                 std::optional<std::span<const std::uint32_t>> material_map);

// The first vertex inserted in a snap cell keeps it.
void insert_source_vertex(CoplanarAttributeIndex& index, double x, double y, std::uint32_t vertex);

// The records whose boxes touch the point's cell, or all of them.
std::span<const std::uint64_t> candidate_triangles(const CoplanarAttributeIndex& index, double x, double y);

Corner interpolate_triangle_corner(const Mesh& mesh, std::optional<std::span<const std::uint32_t>> material_map,
                                   const AttributeSourceTriangle& triangle, double w0, double w1, double w2);

// The corner at frame point (x, y); its attributes are always present.
Corner coplanar_attributes_apply(const CoplanarAttributeIndex& index, double x, double y);

}  // namespace tessel
