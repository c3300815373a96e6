// The bounding-volume hierarchy: its shape, box queries against a brute-force
// scan, and the ray walk with its visitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

#include "bvh/bvh.h"
#include "bvh/ray_walk.h"

namespace tessel {
namespace {

// Checks the tree that build_bvh makes and the two ways of searching it. The shape is tested on
// small hand-computed inputs and, for random boxes, node by node against a plain recursive build;
// box queries are compared with a scan over the boxes. For rays, a recording visitor notes which
// item lists cast_ray hands over and in what order, and the value it returns steers how far the
// walk goes on. Most expected lists follow from splitting a sorted run at its middle, with the
// left part stored first.
constexpr double kInf = std::numeric_limits<double>::infinity();
using Ids = std::vector<std::uint32_t>;

Aabb box_of(Point3 lo, Point3 hi) { return Aabb{lo, hi}; }
// A half of 0 gives a box that is a single point, which makes the extents in the axis tie test
// exact.
Aabb cube_at(Point3 c, double half) { return box_of(c - Point3{half, half, half}, c + Point3{half, half, half}); }

// The tree as its definition states it: a stable sort of every run.
Bvh reference_build(std::vector<Aabb> boxes) {
  struct Item {
    std::uint32_t index;
    Point3 centre;
  };
  Bvh bvh;
  bvh.boxes = std::move(boxes);
  std::vector<Item> items;
  for (std::uint32_t i = 0; i < bvh.boxes.size(); ++i)
    items.push_back({i, (bvh.boxes[i].min + bvh.boxes[i].max) * 0.5});
  // Builds the run [begin, end) of items and returns its node's index. It is a std::function
  // because the lambda has to call itself by name.
  std::function<std::uint32_t(std::size_t, std::size_t, int)> build = [&](std::size_t begin, std::size_t end,
                                                                          int depth) {
    Aabb bounds;
    for (std::size_t i = begin; i < end; ++i)
      if (!bvh.boxes[items[i].index].is_empty()) bounds.unite(bvh.boxes[items[i].index]);
    // The node is pushed before its children, so the root is 0 and a left child directly follows
    // its parent. It is kept as an index because the recursive calls push more nodes and may move
    // the vector's storage.
    const auto node = static_cast<std::uint32_t>(bvh.nodes.size());
    bvh.nodes.push_back({{}, std::nullopt, std::nullopt, bounds});
    // A run of 12 or fewer becomes a leaf. At depth 24 a longer run does too, so the depth limit
    // outranks the leaf size.
    if (end - begin >= 13 && depth < 24) {
      const Point3 e = bounds.max - bounds.min;
      // An extent wins only when strictly greater than those of the later axes: 12, 12, 1 picks y
      // and 12, 12, 12 picks z.
      const int axis = bounds.is_empty() ? 2 : (e.x > e.y && e.x > e.z) ? 0 : (e.y > e.z) ? 1 : 2;
      const auto key = [axis](const Item& item) {
        return axis == 0 ? item.centre.x : axis == 1 ? item.centre.y : item.centre.z;
      };
      // Items with equal keys keep the order left by the sorts of the enclosing runs, so the
      // result depends on those earlier sorts as well.
      std::stable_sort(items.begin() + begin, items.begin() + end,
                       [&](const Item& a, const Item& b) { return key(a) < key(b); });
      // The middle rounds down, so an odd run gives its extra item to the right: 13 becomes 6 and
      // 7.
      const std::size_t mid = begin + (end - begin) / 2;
      const std::uint32_t left = build(begin, mid, depth + 1);
      const std::uint32_t right = build(mid, end, depth + 1);
      bvh.nodes[node].left = left;
      bvh.nodes[node].right = right;
    } else {
      for (std::size_t i = begin; i < end; ++i) bvh.nodes[node].items.push_back(items[i].index);
    }
    return node;
  };
  build(0, items.size(), 0);
  return bvh;
}

// Compares item lists in order, so two leaves with the same items in a different order count as
// different. The size check leaves this helper before the loop could index past the shorter tree.
void expect_same_tree(const Bvh& a, const Bvh& b) {
  ASSERT_EQ(a.nodes.size(), b.nodes.size());
  for (std::size_t i = 0; i < a.nodes.size(); ++i) {
    EXPECT_EQ(a.nodes[i].items, b.nodes[i].items) << "node " << i;
    EXPECT_EQ(a.nodes[i].left, b.nodes[i].left) << "node " << i;
    EXPECT_EQ(a.nodes[i].right, b.nodes[i].right) << "node " << i;
    EXPECT_EQ(a.nodes[i].bounds, b.nodes[i].bounds) << "node " << i;
  }
}

Ids query(const Bvh& bvh, const Aabb& q) {
  Ids out;
  query_bvh(bvh, 0, q, out);
  return out;
}

// Records the item lists in the order the walk visits them.
struct RecordingVisitor {
  std::vector<Ids> visited;
  // Returned from every visit as the new cut-off distance of the walk; infinity cuts nothing off.
  double answer = kInf;
  double operator()(std::span<const std::uint32_t> items) {
    // Copies the items, since the span only views a list that belongs to the tree.
    visited.emplace_back(items.begin(), items.end());
    return answer;
  }
};

TEST(BvhTest, NoBoxesGiveAnEmptyRootThatAnswersNothing) {
  const Bvh bvh = build_bvh({});
  ASSERT_EQ(bvh.nodes.size(), 1u);
  EXPECT_TRUE(bvh.nodes[0].bounds.is_empty());
  EXPECT_TRUE(bvh.nodes[0].items.empty());
  EXPECT_FALSE(bvh.nodes[0].left || bvh.nodes[0].right);
  EXPECT_TRUE(query(bvh, box_of({-kInf, -kInf, -kInf}, {kInf, kInf, kInf})).empty());
}

TEST(BvhTest, LeavesHoldTwelveItemsAndThirteenSplit) {
  std::vector<Aabb> boxes;
  for (int i = 0; i < 13; ++i) boxes.push_back(cube_at({double(i), 0, 0}, 0.1));
  const Bvh twelve = build_bvh({boxes.begin(), boxes.end() - 1});
  ASSERT_EQ(twelve.nodes.size(), 1u);
  EXPECT_EQ(twelve.nodes[0].items, (Ids{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

  const Bvh thirteen = build_bvh(boxes);
  ASSERT_EQ(thirteen.nodes.size(), 3u);
  EXPECT_EQ(thirteen.nodes[0].left, 1u);
  EXPECT_EQ(thirteen.nodes[0].right, 2u);
  EXPECT_EQ(thirteen.nodes[1].items.size(), 6u);
  EXPECT_EQ(thirteen.nodes[2].items.size(), 7u);
  EXPECT_EQ(thirteen.nodes[0].bounds, box_of({-0.1, -0.1, -0.1}, {12.1, 0.1, 0.1}));
}

TEST(BvhTest, SplitAxisTiesGoToTheLaterAxis) {
  // Item i sits at +i on the first axis and at 12 - i on the second, so the
  // left leaf tells which axis was sorted on.
  const auto leaf_of = [](int first, int second, double third_extent) {
    std::vector<Aabb> boxes;
    for (int i = 0; i < 13; ++i) {
      double c[3] = {0, 0, 0};
      c[first] = i;
      c[second] = 12 - i;
      // 3 - first - second is the remaining axis, for example 1 for axes 0 and 2. Its extent comes
      // out as third_extent, against 12 on the other two.
      c[3 - first - second] = third_extent * i / 12;
      boxes.push_back(cube_at({c[0], c[1], c[2]}, 0));
    }
    return build_bvh(boxes).nodes[1].items;
  };
  const Ids by_first = {0, 1, 2, 3, 4, 5};
  const Ids by_second = {12, 11, 10, 9, 8, 7};
  EXPECT_EQ(leaf_of(0, 1, 1), by_second);  // ex = ey > ez: y
  EXPECT_EQ(leaf_of(0, 2, 1), by_second);  // ex = ez > ey: z
  EXPECT_EQ(leaf_of(1, 0, 1), by_first);   // ey = ex > ez: y
  EXPECT_EQ(leaf_of(0, 1, 12), by_first);  // a cube: z, which runs with x
}

TEST(BvhTest, IdenticalCentresAreSplitByCount) {
  std::vector<Aabb> boxes(100, cube_at({1, 1, 1}, 0.5));
  const Bvh bvh = build_bvh(boxes);
  std::size_t leaves = 0;
  Ids all;
  for (const BvhNode& node : bvh.nodes) {
    // Interior nodes hold no items of their own, so only leaves are counted and collected.
    if (node.left) continue;
    ++leaves;
    EXPECT_LE(node.items.size(), 12u);
    all.insert(all.end(), node.items.begin(), node.items.end());
  }
  EXPECT_EQ(leaves, 12u);  // 100 -> 4 x 25 -> 4 x (12 + 6 + 7)
  // Equal coordinates keep their order through every stable sort.
  Ids expected(100);
  for (std::uint32_t i = 0; i < 100; ++i) expected[i] = i;
  EXPECT_EQ(all, expected);
}

TEST(BvhTest, TheBuildEqualsStableSortingEveryRun) {
  std::mt19937_64 random(5);
  // Coarse coordinates make many ties between centres.
  std::uniform_int_distribution<int> coarse(0, 6);
  std::uniform_int_distribution<int> size(0, 4);
  // 13 is the smallest count that splits.
  for (const std::size_t count : {13u, 100u, 1000u, 5000u, 70000u}) {  // the last builds in parallel
    std::vector<Aabb> boxes;
    for (std::size_t i = 0; i < count; ++i) {
      // Centres take at most 29 x 14 x 3 = 1,218 different positions, so the larger counts must
      // contain equal centres, where an unstable sort would show.
      const Point3 lo{double(coarse(random)), double(coarse(random)), double(coarse(random) % 3)};
      boxes.push_back(box_of(lo, lo + Point3{size(random) * 0.5, double(coarse(random) % 2), 1}));
    }
    expect_same_tree(build_bvh(boxes), reference_build(boxes));
  }
}

TEST(BvhTest, EmptyItemBoxesAreStoredButWidenNoBounds) {
  std::vector<Aabb> boxes;
  // Items 0, 4, 8, 12 and 16 get empty boxes. The other 15 run from item 1 to item 19, which gives
  // the root its x range of 0.5 to 19.5.
  for (int i = 0; i < 20; ++i) boxes.push_back(i % 4 == 0 ? Aabb{} : cube_at({double(i), 0, 0}, 0.5));
  const Bvh bvh = build_bvh(boxes);
  EXPECT_EQ(bvh.nodes[0].bounds, box_of({0.5, -0.5, -0.5}, {19.5, 0.5, 0.5}));
  Ids stored;
  for (const BvhNode& node : bvh.nodes) stored.insert(stored.end(), node.items.begin(), node.items.end());
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored.size(), 20u);
  // After sorting, equal neighbours would mean an item stored in two leaves.
  EXPECT_TRUE(std::adjacent_find(stored.begin(), stored.end()) == stored.end());
  const Ids hits = query(bvh, box_of({-100, -100, -100}, {100, 100, 100}));
  EXPECT_EQ(hits.size(), 15u);
  for (std::uint32_t i : hits) EXPECT_NE(i % 4, 0u);
}

// Box i spans x from i to i + 1, so the plane x = 5 belongs to boxes 4 and 5 and both must be
// found. A NaN bound matches nothing, even where the other bounds cover the whole row.
TEST(BvhTest, QueriesAreClosedAndNanFails) {
  std::vector<Aabb> boxes;
  for (int i = 0; i < 30; ++i) boxes.push_back(box_of({double(i), 0, 0}, {i + 1.0, 1, 1}));
  const Bvh bvh = build_bvh(boxes);
  struct Case {
    const char* name;
    Aabb q;
    Ids hits;
  };
  const Case cases[] = {
      {"touching a face", box_of({30, 0, 0}, {31, 1, 1}), {29}},
      {"touching an edge", box_of({-1, -1, 0}, {0, 0, 1}), {0}},
      {"touching a corner", box_of({-1, -1, -1}, {0, 0, 0}), {0}},
      {"a shared face", box_of({5, 0.5, 0.5}, {5, 0.5, 0.5}), {4, 5}},
      {"beside", box_of({0, 1.5, 0}, {30, 2, 1}), {}},
      {"NaN", box_of({std::nan(""), 0, 0}, {30, 1, 1}), {}},
  };
  for (const Case& c : cases) {
    Ids hits = query(bvh, c.q);
    std::sort(hits.begin(), hits.end());
    EXPECT_EQ(hits, c.hits) << c.name;
  }
  // The 77 must survive in front: a query appends to the list and does not clear it, so callers
  // that reuse a list clear it themselves.
  Ids appended = {77};
  query_bvh(bvh, 0, box_of({0, 0, 0}, {0.5, 0.5, 0.5}), appended);
  EXPECT_EQ(appended, (Ids{77, 0}));
}

TEST(BvhTest, BoxQueriesAnswerWhatABruteForceScanAnswers) {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> where(-10, 10), edge(-0.4, 0.4), extent(0, 2);
  std::vector<Aabb> boxes;
  for (int i = 0; i < 10000; ++i) {
    const Point3 a{where(random), where(random), where(random)};
    Aabb box;
    box.include(a);
    box.include(a + Point3{edge(random), edge(random), edge(random)});
    box.include(a + Point3{edge(random), edge(random), edge(random)});
    boxes.push_back(box);
  }
  const Bvh bvh = build_bvh(boxes);
  Ids hits;
  for (int round = 0; round < 300; ++round) {
    const Point3 lo{where(random), where(random), where(random)};
    const Aabb q = box_of(lo, lo + Point3{extent(random), extent(random), extent(random)});
    Ids expected;
    for (std::uint32_t i = 0; i < boxes.size(); ++i)
      if (boxes_overlap(q, boxes[i])) expected.push_back(i);
    hits.clear();
    query_bvh(bvh, 0, q, hits);
    // The query reports in tree order while the scan counts upwards, so the hits are sorted before
    // comparing.
    std::sort(hits.begin(), hits.end());
    ASSERT_EQ(hits, expected) << "round " << round;
  }
}

// Two leaves: items 0..6 around x = 0..6 and items 7..13 around x = 10..16.
Bvh two_leaves() {
  std::vector<Aabb> boxes;
  for (int i = 0; i < 7; ++i) boxes.push_back(cube_at({double(i), 0, 0}, 0.4));
  for (int i = 0; i < 7; ++i) boxes.push_back(cube_at({10.0 + i, 0, 0}, 0.4));
  // Fourteen items split into 7 and 7, both small enough for leaves. The leaf boxes span x from
  // -0.4 to 6.4 and from 9.6 to 16.4, and the ray tests rely on the gap between them.
  return build_bvh(boxes);
}

TEST(BvhTest, RaysWalkNearerChildrenFirst) {
  const Bvh bvh = two_leaves();
  ASSERT_EQ(bvh.nodes.size(), 3u);
  const Ids left = {0, 1, 2, 3, 4, 5, 6}, right = {7, 8, 9, 10, 11, 12, 13};

  RecordingVisitor forward;
  EXPECT_EQ(cast_ray(bvh, 0, {-5, 0, 0}, {1, 0, 0}, kInf, forward), kInf);
  // The leading empty list is the root's: the visitor is called for interior nodes too. From x =
  // -5 the leaves are entered at distances 4.6 and 14.6.
  EXPECT_EQ(forward.visited, (std::vector<Ids>{{}, left, right}));

  RecordingVisitor backward;
  cast_ray(bvh, 0, {20, 0, 0}, {-1, 0, 0}, kInf, backward);
  EXPECT_EQ(backward.visited, (std::vector<Ids>{{}, right, left}));

  // From inside the right leaf's box: it is entered at distance 0 and first.
  RecordingVisitor inside;
  cast_ray(bvh, 0, {12, 0, 0}, {-1, 0, 0}, kInf, inside);
  EXPECT_EQ(inside.visited, (std::vector<Ids>{{}, right, left}));

  // Pointing away, nothing is entered.
  RecordingVisitor away;
  EXPECT_EQ(cast_ray(bvh, 0, {20, 0, 0}, {1, 0, 0}, 5.0, away), 5.0);
  EXPECT_TRUE(away.visited.empty());

  // A cut-off below the far child's entry distance skips it.
  RecordingVisitor cut;
  // 8 lies between the entry distances 4.6 and 14.6, so the left leaf is still visited and the
  // right one is not.
  cut.answer = 8;
  cast_ray(bvh, 0, {-5, 0, 0}, {1, 0, 0}, kInf, cut);
  EXPECT_EQ(cut.visited, (std::vector<Ids>{{}, left}));
}

TEST(BvhTest, ChildrenAtEqualEntryDistancesGoLeftFirst) {
  // Both leaves start at z = 0; the taller boxes sort into the right leaf.
  std::vector<Aabb> boxes;
  for (int i = 0; i < 7; ++i) boxes.push_back(box_of({0, 0, 0}, {1, 1, 1}));
  // The root's longest axis is z with 1.5, and the centres lie at z = 0.5 and 0.75, so these boxes
  // sort behind the first seven. The ray from z = -1 enters both leaves at distance 1.
  for (int i = 0; i < 7; ++i) boxes.push_back(box_of({0, 0, 0}, {1, 1, 1.5}));
  const Bvh bvh = build_bvh(boxes);
  ASSERT_EQ(bvh.nodes.size(), 3u);
  RecordingVisitor up;
  cast_ray(bvh, 0, {0.5, 0.5, -1}, {0, 0, 1}, kInf, up);
  EXPECT_EQ(up.visited, (std::vector<Ids>{{}, {0, 1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12, 13}}));
}

TEST(BvhTest, ARayBetweenTheLeavesEntersOnlyTheRoot) {
  const Bvh bvh = two_leaves();
  RecordingVisitor between;
  cast_ray(bvh, 0, {8, 0, -5}, {0, 0, 1}, kInf, between);
  // The expected value is one empty list, the root's, and not an empty record.
  EXPECT_EQ(between.visited, (std::vector<Ids>{{}}));
}

TEST(BvhTest, ZeroDirectionComponentsRestrictOnlyNodesOnOneSide) {
  const Bvh bvh = two_leaves();
  // Along y at x = 3: the x planes of the left leaf lie on both sides of the
  // origin, those of the right leaf both on one side.
  RecordingVisitor along_y;
  cast_ray(bvh, 0, {3, -5, 0}, {0, 1, 0}, kInf, along_y);
  EXPECT_EQ(along_y.visited, (std::vector<Ids>{{}, {0, 1, 2, 3, 4, 5, 6}}));
  // At z = 2 the root's z planes, -0.4 and 0.4, both lie on one side of the origin, so not even
  // the root is entered and the visitor is not called.
  RecordingVisitor off;
  cast_ray(bvh, 0, {3, -5, 2}, {0, 1, 0}, kInf, off);
  EXPECT_TRUE(off.visited.empty());
}

// Unlike a ray that misses a filled root, this one does call the visitor, so a visitor must cope
// with an empty list and its answer still becomes the result.
TEST(BvhTest, TheEmptyHierarchyHandsTheVisitorItsEmptyRoot) {
  const Bvh bvh = build_bvh({});
  RecordingVisitor visitor;
  EXPECT_EQ(cast_ray(bvh, 0, {0, 0, 0}, {1, 0, 0}, kInf, visitor), kInf);
  EXPECT_EQ(visitor.visited, (std::vector<Ids>{{}}));
}

}  // namespace
}  // namespace tessel
