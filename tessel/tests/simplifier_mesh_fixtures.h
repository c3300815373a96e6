// Small meshes for the tests of the structure edits, the degenerate-triangle
// repair, the simplifier and the boolean post passes, and for the clean-up
// benchmark: flat grids, grid boxes and the union surface of two boxes as a
// boolean step leaves it. Needs nothing but the mesh record.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "predicates/vector.h"
#include "tessel/mesh.h"

namespace tessel::fixtures {

inline Mesh mesh_of(std::vector<Point3> positions, std::vector<TriangleIndices> triangles) {
  Mesh mesh;
  mesh.positions = std::move(positions);
  mesh.triangles = std::move(triangles);
  return mesh;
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
// two boxes must not share a plane. With `attributed`, every face has its
// own material (with a texture), its normal at each vertex and texture
// coordinates from its in-plane position.
inline Mesh union_of_boxes(const Box& first, const Box& second, int split, bool attributed = false) {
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
  if (attributed) {
    mesh.vertex_materials.emplace();
    mesh.normals.emplace();
    mesh.uvs.emplace();
    for (int m = 0; m < 12; ++m) mesh.materials.push_back(Json{{"m", "face" + std::to_string(m)}, {"texture", "t.png"}});
  }
  const Box* boxes[2] = {&first, &second};
  for (int which = 0; which < 2; ++which) {
    const Box& box = *boxes[which];
    const Box& other = *boxes[1 - which];
    for (int a = 0; a < 3; ++a) {
      // In-plane axes b, c with b x c along +a.
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      for (const bool upper : {false, true}) {
        const double level = upper ? box.max.*axes[a] : box.min.*axes[a];
        Point3 normal;
        normal.*axes[a] = upper ? 1 : -1;
        const auto material = static_cast<std::uint32_t>(which * 6 + a * 2 + (upper ? 1 : 0));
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
            // Cell corners 0 = (u0, v0), 1 = (u1, v0), 2 = (u1, v1), 3 = (u0, v1).
            const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
            const int order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
            for (int k = 0; k < 6; ++k) {
              const int corner = order[upper ? 1 : 0][k];
              mesh.positions.push_back(point(us[corner], vs[corner]));
              if (attributed) {
                mesh.vertex_materials->push_back(material);
                mesh.normals->push_back(normal);
                mesh.uvs->push_back({static_cast<float>(us[corner]), static_cast<float>(vs[corner])});
              }
            }
            const auto base = static_cast<std::uint32_t>(mesh.positions.size() - 6);
            mesh.triangles.push_back({base, base + 1, base + 2});
            mesh.triangles.push_back({base + 3, base + 4, base + 5});
          }
        }
      }
    }
  }
  return mesh;
}

inline double signed_volume(const Mesh& mesh) {
  double six_v = 0;
  for (const TriangleIndices& t : mesh.triangles) {
    six_v += dot(mesh.positions[t[0]], cross(mesh.positions[t[1]], mesh.positions[t[2]]));
  }
  return six_v / 6;
}

}  // namespace tessel::fixtures
