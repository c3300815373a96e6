// Checks on result meshes shared by the boolean tests: enclosed volume,
// surface area and closedness of a triangle soup. Closedness is checked
// without edge matching, which the clipped surfaces' T-junctions would
// defeat: a closed, consistently oriented surface has area vectors summing
// to zero and encloses the same volume seen from any origin.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "predicates/vector.h"
#include "tessel/mesh.h"

namespace tessel::testing {

// The signed volume enclosed, as seen from the origin o.
inline double mesh_volume(const Mesh& mesh, Point3 o = {}) {
  double six_volume = 0;
  for (const TriangleIndices& t : mesh.triangles) {
    const Point3 a = mesh.positions[t[0]] - o, b = mesh.positions[t[1]] - o, c = mesh.positions[t[2]] - o;
    six_volume += dot(a, cross(b, c));
  }
  return six_volume / 6;
}

inline double mesh_area(const Mesh& mesh) {
  double twice = 0;
  for (const TriangleIndices& t : mesh.triangles) {
    const Point3 a = mesh.positions[t[0]], b = mesh.positions[t[1]], c = mesh.positions[t[2]];
    twice += length(cross(b - a, c - a));
  }
  return twice / 2;
}

inline Point3 area_vector_sum(const Mesh& mesh) {
  Point3 sum{};
  for (const TriangleIndices& t : mesh.triangles) {
    const Point3 a = mesh.positions[t[0]], b = mesh.positions[t[1]], c = mesh.positions[t[2]];
    sum = sum + cross(b - a, c - a) * 0.5;
  }
  return sum;
}

#define ExpectVolume(mesh, expected, tolerance) EXPECT_NEAR(::tessel::testing::mesh_volume(mesh), expected, tolerance)
#define ExpectArea(mesh, expected, tolerance) EXPECT_NEAR(::tessel::testing::mesh_area(mesh), expected, tolerance)

// Relative to the surface area; two far origins make a hole show in the volume.
#define ExpectClosed(mesh, tolerance)                                                                     \
  do {                                                                                                    \
    const double checked_area = ::tessel::testing::mesh_area(mesh);                                       \
    EXPECT_LT(::tessel::length(::tessel::testing::area_vector_sum(mesh)), (tolerance) * checked_area);    \
    EXPECT_NEAR(::tessel::testing::mesh_volume(mesh, {17, -23, 31}),                                      \
                ::tessel::testing::mesh_volume(mesh, {-29, 13, -7}), (tolerance) * checked_area);         \
  } while (0)

}  // namespace tessel::testing
