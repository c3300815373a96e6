// Building and box-querying the bounding-volume hierarchy.
//
// Each inner node stable-sorts its run of build items by box centre along its
// split axis and cuts it at the middle. A stable sort of a run that an
// ancestor's stable sort left in order is the sort by the chain of split
// axes, newest first, then by item index; so the build selects the halves
// with nth_element under that chain order instead of sorting, and only a
// leaf sorts its few items, into the order its parent's sort gives them.
// That keeps the build at O(n log n) and the tree identical to the sorted one.
#include "bvh/bvh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <utility>

#include "parallel.h"

namespace tessel {

namespace {

struct BuildItem {
  std::array<double, 3> centre;
  std::uint32_t index;
};

// The split axes of a run's ancestors, newest first, each axis once: a later
// sort on an axis already in the chain changes nothing.
struct AxisChain {
  std::array<int, 3> axes{};
  int size = 0;

  AxisChain led_by(int axis) const {
    AxisChain chain;
    chain.axes[chain.size++] = axis;
    for (int i = 0; i < size; ++i)
      if (axes[i] != axis) chain.axes[chain.size++] = axes[i];
    return chain;
  }
};

// Centre coordinates are compared with <; a NaN coordinate (an empty or a
// broken box) is stored as +infinity so that the order stays strict.
double sortable(double c) { return std::isnan(c) ? std::numeric_limits<double>::infinity() : c; }

// Lexicographic by the chain's axes, then by item index: a total order, so
// nth_element and sort agree with the stable sorts they stand for.
struct ChainLess {
  AxisChain chain;

  bool operator()(const BuildItem& a, const BuildItem& b) const {
    const int first = chain.axes[0];
    if (a.centre[first] != b.centre[first]) return a.centre[first] < b.centre[first];
    return tie_break(a, b);
  }

  bool tie_break(const BuildItem& a, const BuildItem& b) const {
    for (int i = 1; i < chain.size; ++i) {
      const int axis = chain.axes[i];
      if (a.centre[axis] != b.centre[axis]) return a.centre[axis] < b.centre[axis];
    }
    return a.index < b.index;
  }
};

bool splits(std::size_t items, int depth) { return items > kBvhLeafItems && depth < kBvhMaxDepth; }

// Largest extent, ties to the later axis; z when no box is non-empty.
int split_axis(const Aabb& bounds) {
  if (bounds.is_empty()) return 2;
  const double ex = bounds.max.x - bounds.min.x;
  const double ey = bounds.max.y - bounds.min.y;
  const double ez = bounds.max.z - bounds.min.z;
  if (ex > ey && ex > ez) return 0;
  if (ey > ez) return 1;
  return 2;
}

// Aabb::unite for an accumulator that is never NaN: a NaN operand of v < acc
// keeps acc, which is the NaN-skipping rule, without a test per coordinate.
void widen(Aabb& acc, const Aabb& box) {
  const auto lower = [](double& acc_c, double v) { acc_c = v < acc_c ? v : acc_c; };
  const auto raise = [](double& acc_c, double v) { acc_c = v > acc_c ? v : acc_c; };
  lower(acc.min.x, box.min.x);
  lower(acc.min.y, box.min.y);
  lower(acc.min.z, box.min.z);
  raise(acc.max.x, box.max.x);
  raise(acc.max.y, box.max.y);
  raise(acc.max.z, box.max.z);
}

// The node count of a run's subtree follows from its size and depth alone,
// so each subtree's place in the pre-order node list is known before it is
// built, and the two halves of a large run are built in parallel.
class SubtreeSizes {
 public:
  explicit SubtreeSizes(std::size_t items) { count(items, 0); }

  // Every run the build makes was counted by the constructor.
  std::size_t nodes(std::size_t items, int depth) const { return memo_.find({depth, items})->second; }

 private:
  std::size_t count(std::size_t items, int depth) {
    if (const auto found = memo_.find({depth, items}); found != memo_.end()) return found->second;
    std::size_t n = 1;
    if (splits(items, depth)) n += count(items / 2, depth + 1) + count(items - items / 2, depth + 1);
    memo_[{depth, items}] = n;
    return n;
  }

  std::map<std::pair<int, std::size_t>, std::size_t> memo_;
};

// Runs at least kParallelHalves long build their halves as parallel tasks;
// runs at least kParallelRun long also take their bounds in pieces of
// kBoundsPiece items on the pool.
constexpr std::size_t kParallelHalves = std::size_t{1} << 11;
constexpr std::size_t kParallelRun = std::size_t{1} << 15;
constexpr std::size_t kBoundsPiece = std::size_t{1} << 13;

class Builder {
 public:
  Builder(const std::vector<Aabb>& boxes, std::vector<BvhNode>& nodes, const SubtreeSizes& sizes)
      : boxes_(boxes), nodes_(nodes), sizes_(sizes) {}

  // Fills node k, which the caller placed, and its subtree.
  void build(std::uint32_t k, std::span<BuildItem> run, int depth, AxisChain order) const {
    BvhNode& node = nodes_[k];
    node.bounds = run_bounds(run);
    if (splits(run.size(), depth)) {
      const AxisChain chain = order.led_by(split_axis(node.bounds));
      const std::size_t half = run.size() / 2;
      std::nth_element(run.begin(), run.begin() + static_cast<std::ptrdiff_t>(half), run.end(), ChainLess{chain});
      const std::uint32_t left = k + 1;
      const auto right = static_cast<std::uint32_t>(left + sizes_.nodes(half, depth + 1));
      node.left = left;
      node.right = right;
      const auto build_left = [&] { build(left, run.first(half), depth + 1, chain); };
      const auto build_right = [&] { build(right, run.subspan(half), depth + 1, chain); };
      if (run.size() >= kParallelHalves) {
        parallel_invoke(build_left, build_right);
      } else {
        build_left();
        build_right();
      }
      return;
    }
    // A root leaf keeps index order; any other leaf takes its parent's order.
    if (order.size > 0) std::sort(run.begin(), run.end(), ChainLess{order});
    node.items.reserve(run.size());
    for (const BuildItem& item : run) node.items.push_back(item.index);
  }

 private:
  // A large run's bounds are the union of its pieces' bounds, united in
  // piece order: widen keeps the value it met first on a tie, so that is
  // the union of its boxes in run order.
  Aabb run_bounds(std::span<const BuildItem> run) const {
    if (run.size() < kParallelRun) return piece_bounds(run);
    const std::size_t pieces = (run.size() + kBoundsPiece - 1) / kBoundsPiece;
    const std::vector<Aabb> bounds = parallel_map_indexed(pieces, [&](std::size_t piece) {
      return piece_bounds(run.subspan(piece * kBoundsPiece, std::min(kBoundsPiece, run.size() - piece * kBoundsPiece)));
    });
    Aabb all;
    for (const Aabb& b : bounds) widen(all, b);
    return all;
  }

  Aabb piece_bounds(std::span<const BuildItem> run) const {
    Aabb bounds;
    constexpr std::size_t kLookAhead = 16;
    for (std::size_t i = 0; i < run.size(); ++i) {
      // The boxes of a large run are read in scattered order.
      if (i + kLookAhead < run.size()) __builtin_prefetch(&boxes_[run[i + kLookAhead].index]);
      const Aabb& box = boxes_[run[i].index];
      if (!box.is_empty()) widen(bounds, box);
    }
    return bounds;
  }

  const std::vector<Aabb>& boxes_;
  std::vector<BvhNode>& nodes_;
  const SubtreeSizes& sizes_;
};

}  // namespace

Bvh build_bvh(std::vector<Aabb> boxes) {
  Bvh bvh;
  bvh.boxes = std::move(boxes);
  std::vector<BuildItem> items(bvh.boxes.size());
  parallel_for_runs(items.size(), kBoundsPiece, [&](std::size_t i) {
    const Aabb& box = bvh.boxes[i];
    items[i] = {{sortable((box.min.x + box.max.x) * 0.5), sortable((box.min.y + box.max.y) * 0.5),
                 sortable((box.min.z + box.max.z) * 0.5)},
                static_cast<std::uint32_t>(i)};
  });
  const SubtreeSizes sizes(items.size());
  bvh.nodes.resize(sizes.nodes(items.size(), 0));
  Builder(bvh.boxes, bvh.nodes, sizes).build(0, items, 0, AxisChain{});
  return bvh;
}

void query_bvh(const Bvh& bvh, std::uint32_t start, const Aabb& query, std::vector<std::uint32_t>& out) {
  std::uint32_t k = start;
  while (true) {
    const BvhNode& node = bvh.nodes[k];
    if (!boxes_overlap(query, node.bounds)) return;
    for (std::uint32_t item : node.items) {
      if (boxes_overlap(query, bvh.boxes[item])) out.push_back(item);
    }
    if (node.left) query_bvh(bvh, *node.left, query, out);
    if (!node.right) return;
    k = *node.right;
  }
}

}  // namespace tessel
