// The triangle structure: the working form of a mesh on which the library
// analyses and edits triangles. Building it welds vertices that lie within a
// small tolerance of one another into welded vertices, each with the list of
// live triangles that use it; triangles are removed by marking them, so ids
// stay stable until structure_to_mesh compacts.
//
// Two kinds of vertex id: a mesh vertex id indexes positions and the
// per-vertex lists; a welded id indexes welded. Triangles hold mesh vertex
// ids; topology (incidence, neighbours, edges) is in welded ids, reached
// through vertex_to_welded. Welding never renumbers and never averages: a
// welded vertex sits at the position of the first mesh vertex that created
// it, and every later vertex that joins it is moved there.
#pragma once

#include <cstdint>
#include <optional>
#include <array>
#include <cstddef>
#include <vector>

#include "bvh/aabb.h"
#include "grid/vertex_grid.h"
#include "tessel/mesh.h"
#include "tessel/result.h"

namespace tessel {

struct WeldedVertex {
  std::vector<std::uint32_t> sources;  // mesh vertex ids welded here, in welding order
  std::vector<std::uint32_t> incident;  // live triangles using this vertex, each once, in linking order
  Point3 position;  // the first source's position
  bool merged = false;  // set by an edge collapse that merged this vertex away
};

struct MeshStructure {
  std::vector<Point3> positions;
  std::vector<Json> materials;
  std::vector<WeldedVertex> welded;
  std::vector<TriangleIndices> triangles;
  std::vector<std::uint64_t> removed;  // bit t % 64 of word t / 64; missing words read as 0
  std::uint64_t removed_count = 0;
  std::vector<std::uint32_t> vertex_to_welded;
  VertexGrid grid;
  std::optional<std::vector<std::uint32_t>> vertex_materials;
  std::optional<std::vector<Point3>> normals;
  std::optional<std::vector<Uv>> uvs;
  Aabb bounds;  // over all positions, also those no triangle uses
  std::uint64_t removals_total = 0;  // never reset
  double mean_longest_edge = 0;  // over the live triangles; 0 without any
  bool no_vertex_materials = false;
};

// edge_key packs two welded ids of 27 bits each.
inline constexpr std::uint32_t kMaxWeldedVertices = 1u << 27;

// Builds and welds. Fails for a mesh that breaks the mesh record's rules (a
// corner id out of range, a per-vertex list of the wrong length) and for one
// with 2^27 or more welded vertices, which edge keys cannot hold.
Result<MeshStructure> build_structure(const Mesh& mesh);

// Recomputes bounds, mean_longest_edge and the weld tolerance, and welds
// every vertex anew; links no triangle (callers link the live ones).
void update_bounds_and_weld(MeshStructure& s);

// The part of update_bounds_and_weld that a mesh copied out sees: the
// measures, vertex_to_welded and the moves of vertices onto their welded
// vertex; the welded vertices are left as they were, out of step, so the
// structure is only fit to be copied out and dropped.
void weld_positions(MeshStructure& s);

// The weld tolerance of given bounds and mean longest edge: one millionth of
// the diagonal, floored at 1e-15, but at most a twentieth of the mean edge.
double weld_tolerance(const Aabb& bounds, double mean_longest_edge);
double weld_tolerance(const MeshStructure& s);

void weld_vertex(MeshStructure& s, Point3 p, std::uint32_t vertex);

void link_triangle(MeshStructure& s, std::uint32_t t);
// link_triangle for every live triangle in increasing id order, on the
// pool, for a structure whose incident lists are all empty.
void link_live_triangles(MeshStructure& s);
void unlink_triangle(MeshStructure& s, std::uint32_t t);
void remove_triangle(MeshStructure& s, std::uint32_t t);
void remove_collapsed_triangles(MeshStructure& s);

inline bool is_removed(const MeshStructure& s, std::uint32_t t) {
  const std::size_t word = t / 64;
  return word < s.removed.size() && ((s.removed[word] >> (t % 64)) & 1) != 0;
}

inline std::uint32_t welded_corner(const MeshStructure& s, std::uint32_t t, int corner) {
  return s.vertex_to_welded[s.triangles[t][corner]];
}

inline std::array<std::uint32_t, 3> welded_corners(const MeshStructure& s, std::uint32_t t) {
  return {welded_corner(s, t, 0), welded_corner(s, t, 1), welded_corner(s, t, 2)};
}

// The query outputs belong to the caller, who reuses them; each is cleared first.
void vertex_neighbours(const MeshStructure& s, std::uint32_t w, std::vector<std::uint32_t>& out);
void triangles_on_edge(const MeshStructure& s, std::uint32_t a, std::uint32_t b, std::vector<std::uint32_t>& out);

// True when the vertex has live triangles and each welded neighbour is shared
// by exactly two of them.
bool is_closed_fan_vertex(const MeshStructure& s, std::uint32_t w);

// The unit normal, or none for a degenerate triangle.
std::optional<Point3> structure_triangle_normal(const MeshStructure& s, std::uint32_t t);

using TriangleCorners = std::array<Point3, 3>;

// The corner positions of each live triangle, in increasing id order, read
// from the structure as the range is walked.
class LiveTriangleCorners {
 public:
  class Iterator {
   public:
    using value_type = TriangleCorners;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(const MeshStructure& s, std::uint32_t t) : s_(&s), t_(t) { skip_removed(); }

    TriangleCorners operator*() const {
      const TriangleIndices& c = s_->triangles[t_];
      return {s_->positions[c[0]], s_->positions[c[1]], s_->positions[c[2]]};
    }
    Iterator& operator++() {
      ++t_;
      skip_removed();
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.t_ == b.t_; }

   private:
    void skip_removed() {
      while (t_ < s_->triangles.size() && is_removed(*s_, t_)) ++t_;
    }
    const MeshStructure* s_ = nullptr;
    std::uint32_t t_ = 0;
  };

  explicit LiveTriangleCorners(const MeshStructure& s) : s_(s) {}
  Iterator begin() const { return {s_, 0}; }
  Iterator end() const { return {s_, static_cast<std::uint32_t>(s_.triangles.size())}; }

 private:
  const MeshStructure& s_;
};

inline LiveTriangleCorners live_triangle_corners(const MeshStructure& s) { return LiveTriangleCorners(s); }

// Compacts when anything was removed (dropping removed triangles and the
// vertices no remaining triangle uses, then welding anew), and copies out.
Mesh structure_to_mesh(MeshStructure& s);

// structure_to_mesh for a structure that is not used again: the same mesh,
// with the lists moved out and none of the welded vertices or incidence
// lists that a compaction would make anew.
Mesh take_mesh(MeshStructure&& s);

}  // namespace tessel
