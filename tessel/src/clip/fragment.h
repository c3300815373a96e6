// The records that every stage of a boolean step passes along: a fragment
// (a planar corner polygon cut from one operand's surface, whose corners
// carry their own attributes) and the labels of one operand's fragments,
// with the one way a mesh vertex becomes a corner, the one point by which a
// piece is classified, and the corner reversal of flipped pieces.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "predicates/corner.h"

namespace tessel {

// Corner order gives facing: seen from the side the normal points to, the
// corners run counter-clockwise, (c1 - c0) x (c2 - c0) along the normal.
struct Fragment {
  std::vector<Corner> corners;
  // 1 when the piece lies on a coplanar face of the other operand and is kept
  // without the point-in-solid test; every cut copies it into its pieces.
  std::uint8_t coplanar_kept = 0;
};

// How the fragments of one operand are labelled in one boolean step.
struct FragmentSource {
  // Operand material index -> merged material index; an index at or beyond
  // the map's end, or every index when the map is absent, stays unchanged.
  std::optional<std::vector<std::uint32_t>> material_map;
  // A piece on a coplanar triangle of the other operand facing the same way
  // (or the opposite way) is dropped when set, else kept as coplanar_kept.
  std::uint8_t drop_coplanar_same = 0;
  std::uint8_t drop_coplanar_opposite = 0;
  // Every fragment kept from this operand is turned over.
  std::uint8_t flip = 0;

  std::span<const std::uint32_t> map() const {
    return material_map ? std::span<const std::uint32_t>(*material_map) : std::span<const std::uint32_t>();
  }
};

// Triangle indices of one operand that a stage leaves out.
using TriangleSet = std::unordered_set<std::uint32_t>;

// The vertex's position, normal, texture coordinate and (mapped) material;
// the attributes are always present. The vertex must be valid for the mesh.
Corner corner_from_vertex(const Mesh& mesh, std::uint64_t vertex, std::span<const std::uint32_t> material_map);

// The mean of all corner positions, or none when there are fewer than three
// corners or every fan triangle (c0, cj, cj+1) is degenerate.
std::optional<Point3> fragment_test_point(std::span<const Corner> corners);

// The mean of all corner positions, the test point of a piece known to have
// a fan triangle that is not degenerate.
Point3 corner_mean(std::span<const Corner> corners);

// The corners in reverse order, each present normal negated.
std::vector<Corner> reverse_corners(std::span<const Corner> corners);

// The same reversal made on the corners where they lie.
void reverse_corners_in_place(std::span<Corner> corners);

}  // namespace tessel
