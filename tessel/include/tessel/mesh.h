// The mesh record: the one in-memory form of a triangle mesh that the whole
// mesh library passes around.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessel {

using Json = nlohmann::ordered_json;

struct Point3 {
  double x = 0, y = 0, z = 0;
  friend bool operator==(const Point3&, const Point3&) = default;
};

using TriangleIndices = std::array<std::uint32_t, 3>;
using Uv = std::array<float, 2>;

// Every optional list that is present has exactly one entry per position;
// an absent list and a present empty list are different states.
struct Mesh {
  std::vector<TriangleIndices> triangles;
  std::vector<Point3> positions;
  std::vector<Json> materials;
  std::optional<std::vector<std::uint32_t>> vertex_materials;
  std::optional<std::vector<Point3>> normals;
  std::optional<std::vector<Uv>> uvs;
};

// A deep copy of all six fields.
inline Mesh clone_mesh(const Mesh& mesh) { return mesh; }

}  // namespace tessel
