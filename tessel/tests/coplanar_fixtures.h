// Meshes for the coplanar tests and benchmarks: boxes whose faces are
// tessellated into grids, a set of separate boxes in one mesh, and a
// triangular roof prism with a slab lying on one of its slopes.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "tessel/mesh.h"

namespace tessel::testing {

// The box [lo, hi], each face a grid of n x n squares split into two
// triangles, faces outward. Each face has its own vertices, so the faces
// meet by position only, which the boolean engine and the classifier's
// weld accept.
inline Mesh grid_box_mesh(Point3 lo, Point3 hi, int n) {
  Mesh mesh;
  const auto face = [&](Point3 origin, Point3 u, Point3 v) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (int i = 0; i <= n; ++i) {
      for (int j = 0; j <= n; ++j) {
        const double s = static_cast<double>(i) / n, t = static_cast<double>(j) / n;
        mesh.positions.push_back(
            {origin.x + u.x * s + v.x * t, origin.y + u.y * s + v.y * t, origin.z + u.z * s + v.z * t});
      }
    }
    const auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(i * (n + 1) + j); };
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
    }
  };
  const Point3 d = {hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
  face({lo.x, lo.y, hi.z}, {d.x, 0, 0}, {0, d.y, 0});  // top, +z
  face(lo, {0, d.y, 0}, {d.x, 0, 0});                  // bottom, -z
  face(lo, {d.x, 0, 0}, {0, 0, d.z});                  // front, -y
  face({lo.x, hi.y, lo.z}, {0, 0, d.z}, {d.x, 0, 0});  // back, +y
  face(lo, {0, 0, d.z}, {0, d.y, 0});                  // left, -x
  face({hi.x, lo.y, lo.z}, {0, d.y, 0}, {0, 0, d.z});  // right, +x
  return mesh;
}

// Several boxes in one mesh, each in 12 triangles, faces outward.
inline Mesh boxes_mesh(const std::vector<std::pair<Point3, Point3>>& boxes) {
  Mesh mesh;
  constexpr std::uint32_t kTriangles[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                               {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& [lo, hi] : boxes) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (int i = 0; i < 8; ++i) {
      mesh.positions.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    }
    for (const auto& t : kTriangles) mesh.triangles.push_back({base + t[0], base + t[1], base + t[2]});
  }
  return mesh;
}

// A plate [0, 10] x [0, 10] x [0, 0.2] and a mesh of count x count square
// cut-outs of side 0.4 through its whole thickness, so that the cut-outs'
// top and bottom faces lie in the plate's face planes.
inline std::pair<Mesh, Mesh> plate_with_cutouts(int count) {
  std::vector<std::pair<Point3, Point3>> holes;
  const double pitch = 10.0 / count;
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      const double x = pitch * i + pitch / 2 - 0.2, y = pitch * j + pitch / 2 - 0.2;
      holes.push_back({{x, y, 0}, {x + 0.4, y + 0.4, 0.2}});
    }
  }
  return {boxes_mesh({{{0, 0, 0}, {10, 10, 0.2}}}), boxes_mesh(holes)};
}

// A prism along y from 0 to 3 over the triangle (0, 0), (2, 0), (1, 1) in x
// and z, its slopes built at 45 degrees by cosine and sine: the left slope's
// points are (t cos 45, y, t sin 45), so they lie in the plane z = x only up
// to rounding, and its normal, (-1, 0, 1) / sqrt 2, has two components of
// equal size and opposite sign. Each slope is a grid of n pieces along y
// and k along the slope; the gables are fans around an inner point.
inline Mesh roof_mesh(int n, int k) {
  const double c = std::cos(std::numbers::pi / 4), s = std::sin(std::numbers::pi / 4);
  std::vector<Point3> profile;  // up the left slope, down the right, in x and z
  for (int j = 0; j <= k; ++j) {
    const double t = std::sqrt(2.0) * j / k;
    profile.push_back({t * c, 0, t * s});
  }
  for (int j = k - 1; j >= 0; --j) {
    const double t = std::sqrt(2.0) * j / k;
    profile.push_back({2 - t * c, 0, t * s});
  }
  const auto m = static_cast<std::uint32_t>(profile.size());
  Mesh mesh;
  for (int i = 0; i <= n; ++i) {
    for (const Point3& p : profile) mesh.positions.push_back({p.x, 3.0 * i / n, p.z});
  }
  const auto v = [m](int i, std::uint32_t q) { return static_cast<std::uint32_t>(i) * m + q % m; };
  for (int i = 0; i < n; ++i) {
    for (std::uint32_t q = 0; q < m; ++q) {
      mesh.triangles.push_back({v(i, q), v(i, q + 1), v(i + 1, q + 1)});
      mesh.triangles.push_back({v(i, q), v(i + 1, q + 1), v(i + 1, q)});
    }
  }
  for (const int i : {0, n}) {
    const auto centre = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.push_back({1, 3.0 * i / n, 0.3});
    for (std::uint32_t q = 0; q < m; ++q) {
      if (i == 0) {
        mesh.triangles.push_back({centre, v(i, q + 1), v(i, q)});
      } else {
        mesh.triangles.push_back({centre, v(i, q), v(i, q + 1)});
      }
    }
  }
  return mesh;
}

// A slab standing on the roof's left slope: its bottom face is the part
// t in [t0, t1] (along the slope, points (t cos 45, y, t sin 45)), y in
// [y0, y1] of the slope, and it rises by `thickness` along the slope's
// normal.
inline Mesh slope_slab_mesh(double t0, double t1, double y0, double y1, double thickness) {
  const double c = std::cos(std::numbers::pi / 4), s = std::sin(std::numbers::pi / 4);
  Mesh mesh;
  for (int i = 0; i < 8; ++i) {
    const double t = i & 1 ? t1 : t0, y = i & 2 ? y1 : y0, h = i & 4 ? thickness : 0;
    mesh.positions.push_back({t * c - h * s, y, t * s + h * c});
  }
  // The frame (slope, y, normal) is right-handed, so the box corner order
  // faces outward.
  constexpr std::uint32_t kTriangles[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                               {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  for (const auto& t : kTriangles) mesh.triangles.push_back({t[0], t[1], t[2]});
  return mesh;
}

}  // namespace tessel::testing
