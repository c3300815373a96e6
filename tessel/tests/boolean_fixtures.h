// Closed, outward-facing meshes for the boolean tests and benchmarks: boxes,
// cylinders (alone and on a grid), cones, UV spheres and tori, each vertex shared by its
// triangles, and a linear map of a mesh's positions.
#pragma once

#include <array>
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

// One mesh of `holes` cylinders of radius 0.3 and 16 sides on a unit grid of
// the given number of columns, around (0.5 + column, 0.5 + row), from
// z = -0.5 to 1.5: through a plate of thickness 1 whose top lies at z = 1.
inline Mesh cylinder_grid(int holes, int columns) {
  Mesh all;
  for (int k = 0; k < holes; ++k) {
    const Mesh c = cylinder_mesh(0.5 + k % columns, 0.5 + k / columns, 0.3, -0.5, 1.5, 16);
    const auto base = static_cast<std::uint32_t>(all.positions.size());
    all.positions.insert(all.positions.end(), c.positions.begin(), c.positions.end());
    for (const TriangleIndices& t : c.triangles) all.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
  }
  return all;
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

// A cone along z with its base circle around (0, 0, z0) and its apex at
// (0, 0, z1); the base is a fan from its centre.
inline Mesh cone_mesh(double radius, double z0, double z1, int sides) {
  Mesh mesh;
  for (int i = 0; i < sides; ++i) {
    const double a = 2 * std::numbers::pi * i / sides;
    mesh.positions.push_back({radius * std::cos(a), radius * std::sin(a), z0});
  }
  const auto centre = static_cast<std::uint32_t>(sides), apex = centre + 1;
  mesh.positions.push_back({0, 0, z0});
  mesh.positions.push_back({0, 0, z1});
  for (int i = 0; i < sides; ++i) {
    const auto k = static_cast<std::uint32_t>(i), j = static_cast<std::uint32_t>((i + 1) % sides);
    mesh.triangles.push_back({k, j, apex});
    mesh.triangles.push_back({centre, j, k});
  }
  return mesh;
}

// A torus around the z axis: its tube of radius `tube` about a circle of
// radius `ring`, with `around` segments along the ring and `across` around
// the tube.
inline Mesh torus_mesh(double ring, double tube, int around, int across) {
  Mesh mesh;
  for (int i = 0; i < around; ++i) {
    const double a = 2 * std::numbers::pi * i / around;
    for (int j = 0; j < across; ++j) {
      const double b = 2 * std::numbers::pi * j / across;
      const double r = ring + tube * std::cos(b);
      mesh.positions.push_back({r * std::cos(a), r * std::sin(a), tube * std::sin(b)});
    }
  }
  const auto at = [around, across](int i, int j) {
    return static_cast<std::uint32_t>((i % around) * across + (j % across));
  };
  for (int i = 0; i < around; ++i) {
    for (int j = 0; j < across; ++j) {
      mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return mesh;
}

// The positions mapped by p -> m p + shift, m given row by row; a map of
// positive determinant keeps the mesh facing outwards.
inline Mesh transformed_mesh(Mesh mesh, const std::array<double, 9>& m, Point3 shift) {
  for (Point3& p : mesh.positions) {
    p = {m[0] * p.x + m[1] * p.y + m[2] * p.z + shift.x, m[3] * p.x + m[4] * p.y + m[5] * p.z + shift.y,
         m[6] * p.x + m[7] * p.y + m[8] * p.z + shift.z};
  }
  return mesh;
}

}  // namespace tessel::testing
