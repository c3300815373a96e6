// The self-intersection search over a structure's triangles.
#include "analyzer/self_intersections.h"

#include <algorithm>
#include <type_traits>

#include "analyzer/triangle_quality.h"
#include "parallel.h"

namespace tessel {

namespace {

// Items per piece of pool work: large enough that the candidate list of a
// block is reused many times, small enough to balance uneven neighbourhoods.
constexpr std::size_t kItemsPerBlock = 256;

Aabb corner_box(const Corners3& c) {
  const auto low = [](double a, double b, double d) { return nan_min(nan_min(a, b), d); };
  const auto high = [](double a, double b, double d) { return nan_max(nan_max(a, b), d); };
  Aabb box;
  box.min = {low(c[0].x, c[1].x, c[2].x), low(c[0].y, c[1].y, c[2].y), low(c[0].z, c[1].z, c[2].z)};
  box.max = {high(c[0].x, c[1].x, c[2].x), high(c[0].y, c[1].y, c[2].y), high(c[0].z, c[1].z, c[2].z)};
  return box;
}

// Calls on_pair(first, second) for each crossing pair of item k, in the
// order the box query reports the second triangle.
template <typename OnPair>
void for_each_crossing(const SelfIntersectionSearch& search, std::vector<std::uint32_t>& candidates, std::size_t k,
                       OnPair&& on_pair) {
  candidates.clear();
  const SelfIntersectionItem& item = search.items[k];
  if (!search.bvh.nodes.empty()) query_bvh(search.bvh, 0, item.box, candidates);
  for (std::uint32_t c : candidates) {
    const SelfIntersectionItem& other = search.items[c];
    if (item.triangle >= other.triangle) continue;
    if (framed_triangles_cross(item.corners, search.frames[k], other.corners, search.frames[c], search.tolerance)) {
      on_pair(item.triangle, other.triangle);
    }
  }
}

// Runs per_block(first item, end item, candidates) over the item range: on
// the calling thread with one candidate list below the pool threshold, else
// in blocks on the pool; answers the block results in block order.
template <typename PerBlock>
auto per_item_blocks(const SelfIntersectionSearch& search, PerBlock&& per_block) {
  const std::size_t n = search.items.size();
  using Block = std::invoke_result_t<PerBlock&, std::size_t, std::size_t, std::vector<std::uint32_t>&>;
  if (n < kParallelSelfIntersectionItems) {
    std::vector<std::uint32_t> candidates;
    return std::vector<Block>{per_block(0, n, candidates)};
  }
  const std::size_t blocks = (n + kItemsPerBlock - 1) / kItemsPerBlock;
  return parallel_map_indexed(blocks, [&](std::size_t b) {
    std::vector<std::uint32_t> candidates;
    return per_block(b * kItemsPerBlock, std::min(n, (b + 1) * kItemsPerBlock), candidates);
  });
}

// Builds the items, their hierarchy and the tolerance, and hands the search
// to run; nothing when fewer than two triangles take part.
template <typename Run>
void with_search(const MeshStructure& s, Run&& run) {
  const std::vector<SelfIntersectionItem> items = self_intersection_items(s);
  if (items.size() < 2) return;
  std::vector<Aabb> boxes;
  boxes.reserve(items.size());
  for (const SelfIntersectionItem& item : items) boxes.push_back(item.box);
  const Bvh bvh = build_bvh(std::move(boxes));
  const double t = weld_tolerance(s);
  const std::vector<CrossingFrame> frames = crossing_frames(items, t);
  run(SelfIntersectionSearch{items, frames, bvh, t});
}

}  // namespace

std::vector<SelfIntersectionItem> self_intersection_items(const MeshStructure& s) {
  std::vector<SelfIntersectionItem> items;
  items.reserve(s.triangles.size() - std::min<std::size_t>(s.removed_count, s.triangles.size()));
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (is_removed(s, t) || is_collapsed_triangle(s, t)) continue;
    const TriangleIndices& c = s.triangles[t];
    const Corners3 corners = {s.positions[c[0]], s.positions[c[1]], s.positions[c[2]]};
    items.push_back({corner_box(corners), corners, t});
  }
  return items;
}

std::vector<CrossingFrame> crossing_frames(std::span<const SelfIntersectionItem> items, double t) {
  const auto frame = [&](std::size_t i) { return crossing_frame(items[i].corners, t); };
  if (items.size() >= kParallelSelfIntersectionItems) return parallel_map_indexed(items.size(), frame);
  std::vector<CrossingFrame> frames;
  frames.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) frames.push_back(frame(i));
  return frames;
}

std::vector<TrianglePair> self_intersections_of_triangle(const SelfIntersectionSearch& search,
                                                         std::vector<std::uint32_t>& candidates, std::size_t k) {
  std::vector<TrianglePair> pairs;
  for_each_crossing(search, candidates, k, [&](std::uint32_t a, std::uint32_t b) { pairs.emplace_back(a, b); });
  return pairs;
}

std::vector<TrianglePair> find_self_intersections(const MeshStructure& s) {
  std::vector<TrianglePair> pairs;
  with_search(s, [&](const SelfIntersectionSearch& search) {
    // A block's pairs are its items' pair lists one after the other.
    const auto blocks = per_item_blocks(search, [&](std::size_t first, std::size_t end,
                                                    std::vector<std::uint32_t>& candidates) {
      std::vector<TrianglePair> found;
      for (std::size_t k = first; k < end; ++k) {
        for_each_crossing(search, candidates, k, [&](std::uint32_t a, std::uint32_t b) { found.emplace_back(a, b); });
      }
      return found;
    });
    std::size_t total = 0;
    for (const auto& block : blocks) total += block.size();
    pairs.reserve(total);
    for (const auto& block : blocks) pairs.insert(pairs.end(), block.begin(), block.end());
  });
  return pairs;
}

std::uint64_t count_self_intersections(const MeshStructure& s) {
  std::uint64_t count = 0;
  with_search(s, [&](const SelfIntersectionSearch& search) {
    const auto blocks =
        per_item_blocks(search, [&](std::size_t first, std::size_t end, std::vector<std::uint32_t>& candidates) {
          std::uint64_t found = 0;
          for (std::size_t k = first; k < end; ++k)
            for_each_crossing(search, candidates, k, [&](std::uint32_t, std::uint32_t) { ++found; });
          return found;
        });
    for (std::uint64_t block : blocks) count += block;
  });
  return count;
}

}  // namespace tessel
