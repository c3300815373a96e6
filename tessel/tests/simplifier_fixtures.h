// Small meshes and shared checks for the tests of the structure edits, the
// degenerate-triangle repair, the simplifier and the boolean post passes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "predicates/vector.h"
#include "structure/edge_map.h"
#include "structure/mesh_structure.h"

namespace tessel::fixtures {

using Ids = std::vector<std::uint32_t>;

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

inline std::uint64_t live_count(const MeshStructure& s) { return s.triangles.size() - s.removed_count; }

inline std::uint32_t welded_of(const MeshStructure& s, std::uint32_t vertex) { return s.vertex_to_welded[vertex]; }

// The live triangles as welded corner triples, in id order.
inline std::vector<TriangleIndices> live_welded_triangles(const MeshStructure& s) {
  std::vector<TriangleIndices> out;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (!is_removed(s, t)) out.push_back({welded_corner(s, t, 0), welded_corner(s, t, 1), welded_corner(s, t, 2)});
  }
  return out;
}

// The edge normal (twice the area, along the right-hand rule) of triangle t.
inline Point3 area_normal(const MeshStructure& s, std::uint32_t t) {
  const TriangleIndices& c = s.triangles[t];
  return cross(s.positions[c[1]] - s.positions[c[0]], s.positions[c[2]] - s.positions[c[0]]);
}

// The closed box [0, sx] x [0, sy] x [0, sz] with every face cut into an
// n x n grid of quads, two triangles each, facing outwards; corners of
// neighbouring faces are separate mesh vertices that welding joins.
inline Mesh grid_box(int n, double sx = 1, double sy = 1, double sz = 1) {
  Mesh mesh;
  // Each face: an origin and two edge vectors whose cross product points out.
  const Point3 faces[6][3] = {
      {{0, 0, 0}, {0, sy, 0}, {sx, 0, 0}},   // z = 0, normal -z
      {{0, 0, sz}, {sx, 0, 0}, {0, sy, 0}},  // z = sz, normal +z
      {{0, 0, 0}, {sx, 0, 0}, {0, 0, sz}},   // y = 0, normal -y
      {{0, sy, 0}, {0, 0, sz}, {sx, 0, 0}},  // y = sy, normal +y
      {{0, 0, 0}, {0, 0, sz}, {0, sy, 0}},   // x = 0, normal -x
      {{sx, 0, 0}, {0, sy, 0}, {0, 0, sz}},  // x = sx, normal +x
  };
  for (const auto& face : faces) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) {
        mesh.positions.push_back(face[0] + face[1] * (static_cast<double>(i) / n) + face[2] * (static_cast<double>(j) / n));
      }
    }
    const auto at = [&](int i, int j) { return base + static_cast<std::uint32_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
    }
  }
  return mesh;
}

// The flat open grid [0, nx] x [0, ny] in the plane z = 0, facing +z.
inline Mesh flat_grid(int nx, int ny) {
  Mesh mesh;
  for (int j = 0; j <= ny; ++j) {
    for (int i = 0; i <= nx; ++i) mesh.positions.push_back({static_cast<double>(i), static_cast<double>(j), 0});
  }
  const auto at = [&](int i, int j) { return static_cast<std::uint32_t>(j * (nx + 1) + i); };
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return mesh;
}

// A flat regular hexagon around a centre (vertex 0) in z = 0, facing +z.
inline Mesh hexagon_fan() {
  std::vector<Point3> positions = {{0, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    const double a = std::numbers::pi / 3 * i;
    positions.push_back({std::cos(a), std::sin(a), 0});
  }
  std::vector<TriangleIndices> triangles;
  for (std::uint32_t i = 0; i < 6; ++i) triangles.push_back({0, 1 + i, 1 + (i + 1) % 6});
  return mesh_of(positions, triangles);
}

struct Box {
  Point3 min, max;
};

// The surface of the union of two boxes as a boolean step leaves it: every
// face cut along a grid through all six coordinates of both boxes on each
// axis, each interval split `split` times more, keeping the cells outside
// the other box, two loose triangles per cell facing outwards. Faces of the
// two boxes must not share a plane.
inline Mesh union_of_boxes(const Box& first, const Box& second, int split) {
  const auto ticks = [&](double Point3::*axis) {
    std::vector<double> cuts = {first.min.*axis, first.max.*axis, second.min.*axis, second.max.*axis};
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> out;
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
      for (int k = 0; k < split; ++k) out.push_back(cuts[i] + (cuts[i + 1] - cuts[i]) * k / split);
    }
    out.push_back(cuts.back());
    return out;
  };
  double Point3::*axes[3] = {&Point3::x, &Point3::y, &Point3::z};
  const std::vector<double> grid[3] = {ticks(&Point3::x), ticks(&Point3::y), ticks(&Point3::z)};
  Mesh mesh;
  const Box* boxes[2] = {&first, &second};
  for (int which = 0; which < 2; ++which) {
    const Box& box = *boxes[which];
    const Box& other = *boxes[1 - which];
    for (int a = 0; a < 3; ++a) {
      // In-plane axes b, c with b x c along +a.
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      for (const bool upper : {false, true}) {
        const double level = upper ? box.max.*axes[a] : box.min.*axes[a];
        const auto point = [&](double u, double v) {
          Point3 p;
          p.*axes[a] = level;
          p.*axes[b] = u;
          p.*axes[c] = v;
          return p;
        };
        const auto inside_other = [&](Point3 p) {
          return p.x > other.min.x && p.x < other.max.x && p.y > other.min.y && p.y < other.max.y &&
                 p.z > other.min.z && p.z < other.max.z;
        };
        for (std::size_t i = 0; i + 1 < grid[b].size(); ++i) {
          const double u0 = grid[b][i], u1 = grid[b][i + 1];
          if (u0 < box.min.*axes[b] || u1 > box.max.*axes[b]) continue;
          for (std::size_t j = 0; j + 1 < grid[c].size(); ++j) {
            const double v0 = grid[c][j], v1 = grid[c][j + 1];
            if (v0 < box.min.*axes[c] || v1 > box.max.*axes[c]) continue;
            if (inside_other(point((u0 + u1) / 2, (v0 + v1) / 2))) continue;
            const Point3 p00 = point(u0, v0), p10 = point(u1, v0), p11 = point(u1, v1), p01 = point(u0, v1);
            const std::vector<Point3> corners =
                upper ? std::vector<Point3>{p00, p10, p11, p00, p11, p01} : std::vector<Point3>{p00, p11, p10, p00, p01, p11};
            for (std::size_t k = 0; k < 6; k += 3) {
              const auto base = static_cast<std::uint32_t>(mesh.positions.size());
              mesh.positions.insert(mesh.positions.end(), corners.begin() + k, corners.begin() + k + 3);
              mesh.triangles.push_back({base, base + 1, base + 2});
            }
          }
        }
      }
    }
  }
  return mesh;
}

// Every welded edge of the live triangles is used by exactly two of them,
// running it in opposite directions.
inline void expect_closed(const Mesh& mesh) {
  MeshStructure s = built(mesh);
  const EdgeMap edges = build_edge_map(s);
  for (std::size_t e = 0; e < edges.keys.size(); ++e) {
    const std::vector<std::uint32_t>& on = edges.lists[e];
    ASSERT_EQ(on.size(), 2u) << "edge " << edge_key_low(edges.keys[e]) << "-" << edge_key_high(edges.keys[e]);
    const std::uint32_t a = edge_key_low(edges.keys[e]), b = edge_key_high(edges.keys[e]);
    int forward = 0;
    for (std::uint32_t t : on) {
      for (int corner = 0; corner < 3; ++corner) {
        if (welded_corner(s, t, corner) == a && welded_corner(s, t, (corner + 1) % 3) == b) ++forward;
      }
    }
    EXPECT_EQ(forward, 1) << "edge " << a << "-" << b << " is not run both ways";
  }
}

inline double signed_volume(const Mesh& mesh) {
  double six_v = 0;
  for (const TriangleIndices& t : mesh.triangles) {
    six_v += dot(mesh.positions[t[0]], cross(mesh.positions[t[1]], mesh.positions[t[2]]));
  }
  return six_v / 6;
}

}  // namespace tessel::fixtures
