// The self-intersection search: the pairs of a structure's triangles that
// really cross (triangles_cross). Every live, non-collapsed triangle is an
// item with the exact box of its corners; a bounding-volume hierarchy over
// the boxes gives each item the items whose boxes overlap its own, and each
// unordered pair is tested once, from its smaller triangle. From 512 items
// on, the per-item work runs on the data-parallel pool in blocks of items,
// each block with its own candidate list; results are joined in item order,
// so the answer is the same for every number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "analyzer/triangle_crossing.h"
#include "bvh/bvh.h"
#include "structure/mesh_structure.h"

namespace tessel {

struct SelfIntersectionItem {
  Aabb box;  // of the corners, without margin
  Corners3 corners;
  std::uint32_t triangle = 0;
};

// (smaller triangle index, larger triangle index).
using TrianglePair = std::pair<std::uint32_t, std::uint32_t>;

// From this many items on the per-item stage runs on the pool.
inline constexpr std::size_t kParallelSelfIntersectionItems = 512;

// What every per-item step shares, read only. The frames hold, per item,
// what the crossing test derives from the item alone, made once instead of
// once per pair.
struct SelfIntersectionSearch {
  std::span<const SelfIntersectionItem> items;
  std::span<const CrossingFrame> frames;
  const Bvh& bvh;
  double tolerance;  // the structure's weld tolerance
};

// The frames of the items at tolerance t, in item order.
std::vector<CrossingFrame> crossing_frames(std::span<const SelfIntersectionItem> items, double t);

// The live, non-collapsed triangles in ascending index.
std::vector<SelfIntersectionItem> self_intersection_items(const MeshStructure& s);

// Ordered by first triangle; pairs with the same first in the order the box
// query reported the second.
std::vector<TrianglePair> find_self_intersections(const MeshStructure& s);

// The length of find_self_intersections without holding the pairs, whose
// number can grow with the square of the triangles on stacked surfaces.
std::uint64_t count_self_intersections(const MeshStructure& s);

// The pairs of item k with items of larger triangle index; candidates is
// the caller's scratch, cleared first.
std::vector<TrianglePair> self_intersections_of_triangle(const SelfIntersectionSearch& search,
                                                         std::vector<std::uint32_t>& candidates, std::size_t k);

}  // namespace tessel
