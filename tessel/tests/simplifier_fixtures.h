// Shared checks for the tests of the structure edits, the degenerate-triangle
// repair, the simplifier and the boolean post passes, beside their small
// meshes (simplifier_mesh_fixtures.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "predicates/vector.h"
#include "simplifier_mesh_fixtures.h"
#include "structure/edge_map.h"
#include "structure/mesh_structure.h"

namespace tessel::fixtures {

using Ids = std::vector<std::uint32_t>;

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

}  // namespace tessel::fixtures
