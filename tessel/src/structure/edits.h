// Connectivity edits of a triangle structure that keep its per-vertex
// attributes (vertex materials, normals, texture coordinates) consistent:
// merging one welded vertex into another along an edge, splitting a triangle
// into a fan through points on one of its edges, and appending a mesh vertex.
//
// None of them tests the geometry of its result (no normal-flip, link or
// degeneracy test): the callers decide whether an edit is allowed. Callers
// pass welded ids of vertices that are not merged; ids are trusted to be in
// range. Edits append mesh vertices and triangles (which get the next ids)
// and retire triangles only through remove_triangle.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "structure/mesh_structure.h"

namespace tessel {

// Unit normals agree when |n1 . n2 - 1| is within 1 - cos(1 second of arc).
inline constexpr double kNormalAgreement = 1.1752265827169595e-11;
// Texture coordinates agree when their f64 distance is below this.
inline constexpr double kUvAgreement = 1e-9;

bool normals_agree(Point3 a, Point3 b);
bool uvs_agree(Uv a, Uv b);

// The mesh vertex id of the first corner (in corner order) of triangle t that
// lies on welded vertex w; none when no corner does.
std::optional<std::uint32_t> corner_for_welded(const MeshStructure& s, std::uint32_t t, std::uint32_t w);

// Appends a mesh vertex at p with the given attributes for the per-vertex
// lists that are present (0, the zero normal or (0, 0) for a value not
// given; a value for an absent list is dropped). Its vertex_to_welded entry
// is 0: the caller points it at its welded vertex and adds it to that
// vertex's sources. The vertex is not entered into the grid and the bounds
// are not updated.
std::uint32_t add_vertex(MeshStructure& s, Point3 p, std::optional<std::uint32_t> material,
                         std::optional<Point3> normal, std::optional<Uv> uv);

// Replaces live triangle t, one of whose edges runs between welded vertices
// h and l, by the fan from its third corner through the given welded points
// that project strictly inside the edge, sorted along it (a stable sort).
// New corners copy the attributes blended along the edge. Answers the ids of
// the new triangles, all with the orientation of t; empty, with the
// structure unchanged, when nothing was split.
std::vector<std::uint32_t> split_triangle_on_edge(MeshStructure& s, std::uint32_t t, std::uint32_t h,
                                                  std::uint32_t l, std::span<const std::uint32_t> points);

// Scratch lists of collapse_edge, kept by callers that collapse many edges.
struct CollapseScratch {
  std::vector<std::uint32_t> on_edge;
  std::vector<std::uint32_t> moved;
};

// Merges welded vertex `remove` into `keep`: removes the triangles on their
// common edge and re-points the other triangles of `remove` at a mesh vertex
// of `keep` with matching attributes (adding one when none matches); `keep`
// never moves. False, with nothing changed, only when keep = remove.
bool collapse_edge(MeshStructure& s, std::uint32_t keep, std::uint32_t remove, CollapseScratch& scratch);
bool collapse_edge(MeshStructure& s, std::uint32_t keep, std::uint32_t remove);

}  // namespace tessel
