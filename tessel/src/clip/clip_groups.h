// The clip groups of one operand: its triangles partitioned into single
// triangles and pairs of neighbouring triangles that form one strictly
// convex, planar quadrilateral (for a mesh with per-vertex materials also of
// one material, with texture coordinates and normals that extend linearly
// across both), so that the clip cuts and classifies each group's outline
// once. Seeds are taken in ascending triangle order, each tries its three
// edges in order, and the first neighbour that passes every test joins it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "clip/fragment.h"
#include "predicates/triangle.h"

namespace tessel {

struct ClipGroup {
  // The seed, then the merged neighbour when there is one.
  std::array<std::uint32_t, 2> triangle_ids{};
  std::uint8_t triangle_count = 0;
  // The seed's three vertices in its order, the neighbour's far vertex
  // inserted after position e when it was found across the seed's edge e.
  std::array<std::uint32_t, 4> outline_ids{};
  std::uint8_t outline_count = 0;

  std::span<const std::uint32_t> triangles() const { return {triangle_ids.data(), triangle_count}; }
  std::span<const std::uint32_t> outline() const { return {outline_ids.data(), outline_count}; }
};

// The unit normal and offset of the plane through a, b, c (a -> b -> c
// counter-clockwise seen from the normal's tip), or none when the
// cross-product length is at most max(1e-7 x L, 1e-15) x L, L the longest edge.
std::optional<Plane> clip_triangle_plane(Point3 a, Point3 b, Point3 c);

// In ascending order of the seed triangle; skipped triangles take no part.
std::vector<ClipGroup> group_clip_triangles(const Mesh& mesh, const TriangleSet* skip);

}  // namespace tessel
