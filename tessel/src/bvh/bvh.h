// A static bounding-volume hierarchy over item boxes (one per triangle or
// edge, as the caller chooses), every inner node with exactly two children.
// Built once, then only read: box queries find the items whose boxes overlap
// a box, and the ray walk (bvh/ray_walk.h) visits the nodes a half-line meets.
// A built tree is shared read-only between threads without locking.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bvh/aabb.h"

namespace tessel {

struct BvhNode {
  std::vector<std::uint32_t> items;  // empty for an inner node
  std::optional<std::uint32_t> left;
  std::optional<std::uint32_t> right;
  Aabb bounds;  // union of the non-empty item boxes below; empty when none
};

// Nodes are in pre-order: a node, its whole left subtree, its right subtree.
struct Bvh {
  std::vector<BvhNode> nodes;
  std::vector<Aabb> boxes;  // item i is boxes[i]
};

// A leaf holds at most this many items unless it lies at the depth limit.
inline constexpr std::size_t kBvhLeafItems = 12;
inline constexpr int kBvhMaxDepth = 24;

// Takes the boxes over. A node of 13 or more items above the depth limit is
// split at the middle of its items, sorted by box centre along the longest
// axis of its bounds (stable, ties to the later axis).
Bvh build_bvh(std::vector<Aabb> boxes);

// Appends, without clearing, the items below node start whose boxes overlap
// the query box (closed, no margin), depth first, left before right.
void query_bvh(const Bvh& bvh, std::uint32_t start, const Aabb& query, std::vector<std::uint32_t>& out);

// The closed overlap test of the query: a comparison with NaN fails.
inline bool boxes_overlap(const Aabb& q, const Aabb& b) {
  return q.max.x >= b.min.x && b.max.x >= q.min.x && q.max.y >= b.min.y && b.max.y >= q.min.y &&
         q.max.z >= b.min.z && b.max.z >= q.min.z;
}

}  // namespace tessel
