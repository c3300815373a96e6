// The ray walk of the bounding-volume hierarchy: visits, nearer child first,
// every node whose bounds the half-line origin + t x direction (t >= 0)
// meets, handing each node's items to a visitor that returns the new cut-off
// distance. A visitor returning -infinity stops the walk from testing any
// further items. RayCrossings is what the point-in-solid test counts along
// one ray.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "bvh/bvh.h"

namespace tessel {

template <typename V>
concept RayVisitor = requires(V& visitor, std::span<const std::uint32_t> items) {
  { visitor(items) } -> std::convertible_to<double>;
};

namespace ray_walk_detail {

struct Slab {
  double near;
  double far;
};

// Per axis the entry and exit distances of the box's two planes; a NaN from
// 0 x infinity yields the other operand in every minimum and maximum.
inline Slab slab(const Aabb& box, Point3 origin, Point3 inverse) {
  const auto axis = [](double lo, double hi, double o, double inv) {
    const double t1 = (lo - o) * inv, t2 = (hi - o) * inv;
    return Slab{nan_min(t1, t2), nan_max(t1, t2)};
  };
  const Slab x = axis(box.min.x, box.max.x, origin.x, inverse.x);
  const Slab y = axis(box.min.y, box.max.y, origin.y, inverse.y);
  const Slab z = axis(box.min.z, box.max.z, origin.z, inverse.z);
  return {nan_max(nan_max(x.near, y.near), z.near), nan_min(nan_min(x.far, y.far), z.far)};
}

inline bool misses(const Slab& s) { return s.far < 0 || s.near > s.far; }

template <RayVisitor Visitor>
double walk(const Bvh& bvh, std::uint32_t k, Point3 origin, Point3 inverse, double cutoff, Visitor& visitor) {
  const BvhNode& node = bvh.nodes[k];
  const Slab hit = slab(node.bounds, origin, inverse);
  if (misses(hit) || nan_max(hit.near, 0) > cutoff) return cutoff;
  cutoff = visitor(std::span<const std::uint32_t>(node.items));

  struct Candidate {
    std::uint32_t node;
    double entry;
  };
  std::array<Candidate, 2> candidates{};
  int count = 0;
  for (const auto& child : {node.left, node.right}) {
    if (!child) continue;
    const Slab s = slab(bvh.nodes[*child].bounds, origin, inverse);
    if (misses(s)) continue;
    candidates[count++] = {*child, nan_max(s.near, 0)};
  }
  if (count == 2 && candidates[0].entry > candidates[1].entry) std::swap(candidates[0], candidates[1]);
  for (int i = 0; i < count; ++i) {
    if (candidates[i].entry > cutoff) continue;
    cutoff = walk(bvh, candidates[i].node, origin, inverse, cutoff, visitor);
  }
  return cutoff;
}

}  // namespace ray_walk_detail

// Walks from node start with the given cut-off and returns the cut-off
// reached at the end. A zero direction component gives an infinite inverse:
// the slab of that axis then only restricts nodes lying wholly on one side.
template <RayVisitor Visitor>
double cast_ray(const Bvh& bvh, std::uint32_t start, Point3 origin, Point3 direction, double cutoff,
                Visitor& visitor) {
  const Point3 inverse{1 / direction.x, 1 / direction.y, 1 / direction.z};
  return ray_walk_detail::walk(bvh, start, origin, inverse, cutoff, visitor);
}

// What ray_crossings answers for an unambiguous ray: the crossings of the
// tested triangles and the sum of their signs.
struct RayCrossings {
  std::int32_t count = 0;
  std::int32_t winding = 0;
};

}  // namespace tessel
