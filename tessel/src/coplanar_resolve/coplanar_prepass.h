// The coplanar pre-pass of a boolean pair step: copies of both operands in
// which every vertex lying on a shared plane's triangles is moved onto that
// plane (onto the common line or point of several), so that the coplanar
// resolution sees each shared plane as one plane.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "coplanar_resolve/coplanar_context.h"

namespace tessel {

struct SnapPlane {
  Point3 normal;
  double offset = 0;
};

// Separately allocated, so that their identities stay fixed while the
// context's cache is keyed to them.
struct SnappedOperands {
  std::unique_ptr<Mesh> first;
  std::unique_ptr<Mesh> second;
};

// None when the operands share no plane; otherwise snapped deep copies of
// first and second, to which the context's cache is re-keyed. The copies
// must outlive the context's use of the cache.
std::optional<SnappedOperands> prepare_coplanar_operands(CoplanarContext& context, const Mesh& first,
                                                         const Mesh& second);

// The largest edge length over the listed triangles; 0 for none.
double longest_edge_of_triangles(const Mesh& mesh, std::span<const std::uint32_t> triangles);

// The point moved onto the planes in order (modified Gram-Schmidt over their
// normals), at most three of them; a plane whose normal lies nearly within
// the span of those already used is passed over.
Point3 project_onto_planes(Point3 p, std::span<const SnapPlane> planes);

}  // namespace tessel
