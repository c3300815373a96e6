// Small meshes for the analysis and report tests, each with the defect it
// shows, and the structure builder the tests share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "structure/mesh_structure.h"
#include "tessel/mesh.h"

namespace tessel::testing {

inline Mesh mesh_of(std::vector<Point3> positions, std::vector<TriangleIndices> triangles) {
  Mesh mesh;
  mesh.positions = std::move(positions);
  mesh.triangles = std::move(triangles);
  return mesh;
}

inline MeshStructure built(const Mesh& mesh) {
  auto s = build_structure(mesh);
  EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error());
  return std::move(s).value();
}

// The closed unit tetrahedron, facing outwards.
inline Mesh tetrahedron() {
  return mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// The tetrahedron without its slanted face (1, 2, 3).
inline Mesh open_tetrahedron() {
  Mesh mesh = tetrahedron();
  mesh.triangles.pop_back();
  return mesh;
}

inline Mesh reversed(Mesh mesh) {
  for (TriangleIndices& t : mesh.triangles) std::swap(t[1], t[2]);
  return mesh;
}

// The mesh with the corner order of triangle t reversed.
inline Mesh with_triangle_turned(Mesh mesh, std::size_t t) {
  std::swap(mesh.triangles[t][1], mesh.triangles[t][2]);
  return mesh;
}

// The closed unit cube in 12 outward-facing triangles; vertex i sits at
// (i & 1, i & 2, i & 4) scaled to 0 or 1. Faces in pairs: z = 0, z = 1,
// y = 0, y = 1, x = 0, x = 1.
inline Mesh cube() {
  std::vector<Point3> positions;
  for (int i = 0; i < 8; ++i) positions.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  return mesh_of(positions, {{0, 2, 3},
                             {0, 3, 1},
                             {4, 5, 7},
                             {4, 7, 6},
                             {0, 1, 5},
                             {0, 5, 4},
                             {2, 6, 7},
                             {2, 7, 3},
                             {0, 4, 6},
                             {0, 6, 2},
                             {1, 3, 7},
                             {1, 7, 5}});
}

inline Mesh without_triangles(Mesh mesh, std::vector<std::size_t> drop) {
  std::vector<TriangleIndices> kept;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    if (std::find(drop.begin(), drop.end(), t) == drop.end()) kept.push_back(mesh.triangles[t]);
  }
  mesh.triangles = std::move(kept);
  return mesh;
}

// The cube without its top face: one open square.
inline Mesh cube_without_top() { return without_triangles(cube(), {2, 3}); }

// The cube without two triangles that share only the corner 7: two
// triangular holes touching at a vertex.
inline Mesh cube_with_touching_holes() { return without_triangles(cube(), {2, 10}); }

// The tetrahedron with the face (0, 1, 3) split at m = (0.5, 0, 0), the
// middle of edge 0-1, while the face (0, 2, 1) keeps that edge whole: a
// t-junction crack that the other side covers completely.
inline Mesh t_junction_crack() {
  return mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0, 0}},
                 {{0, 2, 1}, {0, 4, 3}, {4, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// The tetrahedron with a fin: a third triangle on its edge 0-1.
inline Mesh finned_tetrahedron() {
  Mesh mesh = tetrahedron();
  mesh.positions.push_back({0.5, -1, 0.5});
  mesh.triangles.push_back({0, 1, 4});
  return mesh;
}

}  // namespace tessel::testing
