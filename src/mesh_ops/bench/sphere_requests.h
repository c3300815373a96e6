// Requests of the mesh_op benchmarks: an operation on two overlapping
// 20,000-triangle UV spheres, written with the library's own mesh buffer
// writer behind a request header.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "tessel/mesh.h"
#include "wire/mesh_writer.h"

namespace quarn::mesh_ops::bench {

// A closed UV sphere of radius 1 with welded vertices: 2 * slices *
// (stacks - 1) triangles, outward facing.
inline tessel::Mesh sphere(double cx, int slices, int stacks) {
  tessel::Mesh mesh;
  mesh.positions.push_back({cx, 0, 1});
  for (int i = 1; i < stacks; ++i) {
    const double theta = std::numbers::pi * i / stacks;
    for (int j = 0; j < slices; ++j) {
      const double phi = 2 * std::numbers::pi * j / slices;
      mesh.positions.push_back({cx + std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
    }
  }
  mesh.positions.push_back({cx, 0, -1});
  const auto ring = [&](int i, int j) { return static_cast<std::uint32_t>(1 + (i - 1) * slices + (j % slices)); };
  const auto bottom = static_cast<std::uint32_t>(mesh.positions.size() - 1);
  for (int j = 0; j < slices; ++j) mesh.triangles.push_back({0, ring(1, j), ring(1, j + 1)});
  for (int i = 1; i + 1 < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      mesh.triangles.push_back({ring(i, j), ring(i + 1, j), ring(i + 1, j + 1)});
      mesh.triangles.push_back({ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)});
    }
  }
  for (int j = 0; j < slices; ++j) mesh.triangles.push_back({bottom, ring(stacks - 1, j + 1), ring(stacks - 1, j)});
  mesh.materials = {tessel::Json::object({{"name", "stone"}})};
  return mesh;
}

// The request for `op` on two 20,000-triangle spheres whose centres are 0.6
// apart.
inline std::vector<std::uint8_t> two_sphere_request(const std::string& op) {
  const std::vector<tessel::Mesh> meshes = {sphere(0, 100, 101), sphere(0.6, 100, 101)};
  const std::vector<std::uint8_t> buffer = *tessel::encode_mesh_buffer(meshes);
  const std::string header = tessel::Json::object({{"op", op}}).dump();
  std::vector<std::uint8_t> request = {'M', 'O', 'P', 'R', 1, 0, 0, 0};
  const auto length = static_cast<std::uint32_t>(header.size());
  for (int shift = 0; shift < 32; shift += 8) request.push_back(static_cast<std::uint8_t>(length >> shift));
  request.insert(request.end(), header.begin(), header.end());
  request.insert(request.end(), buffer.begin(), buffer.end());
  return request;
}

}  // namespace quarn::mesh_ops::bench
