// Closed, outward-facing meshes for the boolean tests and benchmarks: boxes,
// cylinders and UV spheres, each vertex shared by its triangles.
#pragma once

#include <cmath>
#include <numbers>

#include "tessel/mesh.h"

namespace tessel::testing {

// The box [lo, hi] in 12 triangles.
inline Mesh box_mesh(Point3 lo, Point3 hi) {
  Mesh mesh;
  for (int i = 0; i < 8; ++i) {
    mesh.positions.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
  }
  mesh.triangles = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  return mesh;
}

inline Mesh unit_cube_at(Point3 lo) { return box_mesh(lo, {lo.x + 1, lo.y + 1, lo.z + 1}); }

// A cylinder along z around (cx, cy), from z0 to z1, its circle a polygon of
// the given number of sides; the caps are fans from their centres.
inline Mesh cylinder_mesh(double cx, double cy, double radius, double z0, double z1, int sides) {
  Mesh mesh;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * std::numbers::pi * i / sides;
    mesh.positions.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), z0});
    mesh.positions.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a), z1});
  }
  const auto bottom = static_cast<std::uint32_t>(mesh.positions.size());
  mesh.positions.push_back({cx, cy, z0});
  mesh.positions.push_back({cx, cy, z1});
  for (int i = 0; i < sides; ++i) {
    const auto j = static_cast<std::uint32_t>((i + 1) % sides);
    const auto k = static_cast<std::uint32_t>(i);
    mesh.triangles.push_back({2 * k, 2 * j, 2 * j + 1});
    mesh.triangles.push_back({2 * k, 2 * j + 1, 2 * k + 1});
    mesh.triangles.push_back({bottom, 2 * j, 2 * k});
    mesh.triangles.push_back({bottom + 1, 2 * k + 1, 2 * j + 1});
  }
  return mesh;
}

// A UV sphere with 2 x slices x (stacks - 1) triangles.
inline Mesh uv_sphere_mesh(Point3 centre, double radius, int slices, int stacks) {
  Mesh mesh;
  mesh.positions.push_back({centre.x, centre.y, centre.z + radius});
  for (int j = 1; j < stacks; ++j) {
    const double polar = std::numbers::pi * j / stacks;
    for (int i = 0; i < slices; ++i) {
      const double azimuth = 2 * std::numbers::pi * i / slices;
      mesh.positions.push_back({centre.x + radius * std::sin(polar) * std::cos(azimuth),
                                centre.y + radius * std::sin(polar) * std::sin(azimuth),
                                centre.z + radius * std::cos(polar)});
    }
  }
  const auto south = static_cast<std::uint32_t>(mesh.positions.size());
  mesh.positions.push_back({centre.x, centre.y, centre.z - radius});
  const auto ring = [slices](int j, int i) { return static_cast<std::uint32_t>(1 + (j - 1) * slices + (i % slices)); };
  for (int i = 0; i < slices; ++i) mesh.triangles.push_back({0, ring(1, i), ring(1, i + 1)});
  for (int j = 1; j + 1 < stacks; ++j) {
    for (int i = 0; i < slices; ++i) {
      mesh.triangles.push_back({ring(j, i), ring(j + 1, i), ring(j + 1, i + 1)});
      mesh.triangles.push_back({ring(j, i), ring(j + 1, i + 1), ring(j, i + 1)});
    }
  }
  for (int i = 0; i < slices; ++i) mesh.triangles.push_back({ring(stacks - 1, i), south, ring(stacks - 1, i + 1)});
  return mesh;
}

}  // namespace tessel::testing
