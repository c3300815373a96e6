// The planar triangle structure: loose 2-D triangles of one planar region
// welded by grid cell into one indexed triangulation, with per-vertex lists of
// the triangles that use each vertex.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geom2d/point2.h"
#include "seeded_hash.h"
#include "tessel/mesh.h"
#include "tessel/result.h"

namespace tessel {

// One corner of an input triangle: its position in the plane's frame and the
// id of the source vertex it came from.
struct TriangleCorner2d {
  Point2 point;
  std::uint32_t source_vertex = 0;
};

// An input triangle: three corners in order, then the source triangle id.
struct Triangle2d {
  std::array<TriangleCorner2d, 3> corners;
  std::uint32_t source_triangle = 0;
};

// What one corner of a triangle carries for the edge match test.
struct CornerAttributes2d {
  std::optional<Point3> normal;
  std::optional<std::array<double, 2>> uv;
};

// The attributes of a triangle's three corners, in corner order.
using TriangleCornerAttributes2d = std::array<CornerAttributes2d, 3>;

struct Vertex2d {
  // One entry per corner welded into the vertex, in welding order; repeats stay.
  std::vector<std::uint64_t> source_ids;
  // The live triangles that use the vertex, each once, in the order added.
  std::vector<std::uint64_t> triangles;
  // The point of the corner that created the vertex.
  Point2 position;
  std::uint64_t index = 0;
};

struct StructureTriangle2d {
  std::optional<TriangleCornerAttributes2d> corner_attributes;
  std::optional<std::uint32_t> material;
  std::optional<std::uint32_t> source_triangle;
  // Three distinct vertex indices in the corner order of the input triangle.
  std::array<std::uint64_t, 3> vertices;
};

using StructureCellKey = std::pair<std::int64_t, std::int64_t>;

struct MeshStructure2d {
  std::vector<Vertex2d> vertices;
  // A slot is vacant once refinement replaced its triangle; slots are never
  // reused, moved or compacted.
  std::vector<std::optional<StructureTriangle2d>> triangles;
  std::unordered_map<StructureCellKey, std::uint64_t, SeededHash> cell_map;
  // The explicit weld tolerance; 0 or less (or NaN) selects the automatic one.
  double tolerance = 0;
  // How strictly triangles must agree to be joined across an edge: 0 not at
  // all, 1 equal material, 2 and above also matching normals, 3 also matching
  // texture coordinates.
  std::uint8_t match_level = 0;
};

MeshStructure2d new_structure2d(double tolerance, std::uint8_t match_level);

// Replaces the structure's content by the welded triangulation of `records`.
// The side lists, when given, hold one entry per record (entry i belongs to
// record i); a shorter list is refused and the structure is left as it was.
Status build_structure2d(MeshStructure2d& structure, std::span<const Triangle2d> records,
                         std::optional<std::span<const std::uint32_t>> materials,
                         std::optional<std::span<const std::optional<TriangleCornerAttributes2d>>> corner_attributes);

// The vertex of the grid cell of (x, y) for cell width t, created at (x, y)
// when the cell has none. A non-negative source id is recorded on the vertex.
std::uint64_t find_or_add_vertex2d(MeshStructure2d& structure, double x, double y, std::int64_t source_id,
                                   double t);

// The live triangles that use both vertex a and vertex b, in the order of the
// shorter of the two vertices' triangle lists.
std::vector<std::uint64_t> structure2d_edge_triangles(const MeshStructure2d& structure, std::uint64_t a,
                                                      std::uint64_t b);
// The same into result, which is cleared first, for loops that reuse one list.
void structure2d_edge_triangles(const MeshStructure2d& structure, std::uint64_t a, std::uint64_t b,
                                std::vector<std::uint64_t>& result);

// The source triangle ids of the given triangle slots, in the order given,
// skipping vacant slots and triangles without one. Every index must be below
// the number of slots.
std::vector<std::uint32_t> structure2d_source_triangles(const MeshStructure2d& structure,
                                                        std::span<const std::uint64_t> triangles);

// The weld tolerance for points spanning the box [min, max]: 1e-6 times its
// diagonal, at least 1e-9.
double automatic_structure_tolerance(Point2 min, Point2 max);

// Whether the triangle (p, q, r) is too thin to keep for tolerance t: its
// longest edge is 0, or its height over that edge is below t.
bool too_thin_for_tolerance(Point2 p, Point2 q, Point2 r, double t);

}  // namespace tessel
