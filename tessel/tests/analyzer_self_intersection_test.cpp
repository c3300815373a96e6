// The self-intersection search: the crossing test of two triangles, the
// search over a structure, and the same pairs in the same order on the
// calling thread, on the pool and for every number of threads.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <limits>
#include <random>

#include "analyzer/self_intersections.h"
#include "classify_fixtures.h"

namespace tessel {
namespace {

using testing::built;
using testing::mesh_of;
using Pairs = std::vector<TrianglePair>;

constexpr double kT = 1e-6;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The lower-left unit triangle of the plane z = 0, scaled.
Corners3 flat(double size) { return {Point3{0, 0, 0}, Point3{size, 0, 0}, Point3{0, size, 0}}; }

TEST(AnalyzerSelfIntersectionTest, CrossingTestTable) {
  struct Case {
    const char* name;
    Corners3 a, b;
    bool cross;
  };
  const Corners3 base = flat(4);
  const Case cases[] = {
      {"sharing an edge at an angle", base, {Point3{0, 0, 0}, Point3{4, 0, 0}, Point3{1, 0, 3}}, false},
      {"side by side in one plane", base, {Point3{4, 0, 0}, Point3{0, 4, 0}, Point3{4, 4, 0}}, false},
      {"folded onto each other in one plane", base, {Point3{0, 0, 0}, Point3{4, 0, 0}, Point3{1, 1, 0}}, true},
      {"a corner resting on the face", base, {Point3{1, 1, 0}, Point3{1, 1, 1}, Point3{2, 1, 1}}, false},
      {"piercing like chain links",
       {Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{1, 0, 2}},
       {Point3{1, -1, 1}, Point3{1, 1, 1}, Point3{3, 0, 1}},
       true},
      {"the same corners", base, base, true},
      {"the same corners, the other winding", base, {base[0], base[2], base[1]}, true},
      {"a coplanar sliver thinner than t", flat(1), {Point3{0, -1, 0}, Point3{1, -1, 0}, Point3{0.5, 5e-7, 0}}, false},
      {"an edge shorter than t", base, {Point3{1, 1, -1}, Point3{1, 1, 1}, Point3{1 + 5e-7, 1, 1}}, false},
      {"a NaN corner", base, {Point3{1, 1, -1}, Point3{1, 1, 1}, Point3{kNaN, 2, 0}}, false},
      {"planes at an angle whose sine is below t",
       flat(1),
       {Point3{-10, 0.2, -5e-6}, Point3{10, 0.2, 5e-6}, Point3{0, 0.4, 0}},
       false},
      {"sections overlapping by less than t",
       flat(1),
       {Point3{-1, 0.5, -1}, Point3{-1, 0.5, 1}, Point3{5e-7, 0.5, 0}},
       false},
      {"sections overlapping by more than t",
       flat(1),
       {Point3{-1, 0.5, -1}, Point3{-1, 0.5, 1}, Point3{0.25, 0.5, 0}},
       true},
      // The other triangle's top edge lies in z = 0 2.3e-6 to 3.7e-6 outside
      // the face, and it slopes down under the face at 1 in 10: the face's
      // corners on y = 0 lie within t of its plane, but the two only come
      // within t of each other.
      {"an edge just outside the face, its triangle sloping away under it",
       base,
       {Point3{1, -11e-6 / 3, 0}, Point3{2, -7e-6 / 3, 0}, Point3{1.5, 1 - 3e-6, -0.1}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(triangles_cross(c.a, c.b, kT), c.cross);
  }
}

TEST(AnalyzerSelfIntersectionTest, NegligibleTrianglesAndSectionPoints) {
  EXPECT_TRUE(is_negligible_triangle({Point3{0, 0, 0}, Point3{1, 0, 0}, Point3{0.5, 1e-13, 0}}, kT)) << "area";
  EXPECT_FALSE(is_negligible_triangle(flat(1), kT));
  EXPECT_FALSE(is_negligible_triangle({Point3{kNaN, 0, 0}, Point3{1, 0, 0}, Point3{0, 1, 0}}, kT));

  // A triangle standing on the plane z = 0 with one corner in it: the
  // corner counts once and the edge leaving it adds no crossing.
  const Plane ground{{0, 0, 1}, 0};
  const SectionPoints corner = plane_section_points({Point3{0, 0, 0}, Point3{1, 0, 1}, Point3{0, 1, 1}}, ground, kT);
  ASSERT_EQ(corner.count, 1u);
  const SectionPoints through = plane_section_points({Point3{0, 0, -1}, Point3{2, 0, 1}, Point3{0, 2, 1}}, ground, kT);
  ASSERT_EQ(through.count, 2u);
  EXPECT_EQ(through.slots[0], (Point3{1, 0, 0}));
  EXPECT_EQ(through.slots[1], (Point3{0, 1, 0}));

  EXPECT_TRUE(point_strictly_inside_triangle({1, 1, 0}, flat(4), kT));
  EXPECT_FALSE(point_strictly_inside_triangle({2, 0, 0}, flat(4), kT)) << "on an edge";
  EXPECT_FALSE(point_strictly_inside_triangle({1, 1, 1e-3}, flat(4), kT)) << "off the plane";
}

// Triangles of random corners in a box: many crossing pairs.
Mesh random_triangles(std::size_t count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> at(0, 10), step(-1, 1);
  Mesh mesh;
  for (std::size_t i = 0; i < count; ++i) {
    const Point3 p{at(rng), at(rng), at(rng)};
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.push_back(p);
    mesh.positions.push_back({p.x + step(rng), p.y + step(rng), p.z + step(rng)});
    mesh.positions.push_back({p.x + step(rng), p.y + step(rng), p.z + step(rng)});
    mesh.triangles.push_back({base, base + 1, base + 2});
  }
  return mesh;
}

// Every pair of items with overlapping boxes, tested directly.
Pairs all_pairs_tested(const MeshStructure& s) {
  const std::vector<SelfIntersectionItem> items = self_intersection_items(s);
  Pairs pairs;
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      if (boxes_overlap(items[i].box, items[j].box) &&
          triangles_cross(items[i].corners, items[j].corners, weld_tolerance(s)))
        pairs.emplace_back(items[i].triangle, items[j].triangle);
    }
  }
  return pairs;
}

TEST(AnalyzerSelfIntersectionTest, TheSearchFindsEveryCrossingPairOnceOnEitherSideOfThePoolThreshold) {
  for (std::size_t count : {kParallelSelfIntersectionItems - 1, kParallelSelfIntersectionItems, std::size_t{3000}}) {
    SCOPED_TRACE(count);
    const MeshStructure s = built(random_triangles(count, 7));
    ASSERT_EQ(self_intersection_items(s).size(), count);
    const Pairs found = find_self_intersections(s);
    ASSERT_FALSE(found.empty());
    Pairs sorted = found;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, all_pairs_tested(s));
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end(),
                               [](const TrianglePair& a, const TrianglePair& b) { return a.first < b.first; }));
    EXPECT_EQ(count_self_intersections(s), found.size());

    // The same pairs in the same order as one item after the other.
    const std::vector<SelfIntersectionItem> items = self_intersection_items(s);
    std::vector<Aabb> boxes;
    for (const auto& item : items) boxes.push_back(item.box);
    const Bvh bvh = build_bvh(boxes);
    const std::vector<CrossingFrame> frames = crossing_frames(items, weld_tolerance(s));
    const SelfIntersectionSearch search{items, frames, bvh, weld_tolerance(s)};
    Pairs serial;
    std::vector<std::uint32_t> candidates;
    for (std::size_t k = 0; k < items.size(); ++k) {
      const Pairs of_k = self_intersections_of_triangle(search, candidates, k);
      serial.insert(serial.end(), of_k.begin(), of_k.end());
    }
    EXPECT_EQ(found, serial);

    for (int threads : {1, 8}) {
      tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
      EXPECT_EQ(find_self_intersections(s), found) << threads << " threads";
      EXPECT_EQ(count_self_intersections(s), found.size()) << threads << " threads";
    }
  }
}

TEST(AnalyzerSelfIntersectionTest, SurfacesThatOnlyTouchHaveNoPairs) {
  EXPECT_TRUE(find_self_intersections(built(Mesh{})).empty());
  EXPECT_TRUE(find_self_intersections(built(mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}))).empty());
  EXPECT_TRUE(find_self_intersections(built(testing::cube())).empty());
  EXPECT_TRUE(find_self_intersections(built(testing::finned_tetrahedron())).empty());
  EXPECT_EQ(count_self_intersections(built(testing::tetrahedron())), 0u);
}

TEST(AnalyzerSelfIntersectionTest, RemovedAndCollapsedTrianglesTakeNoPart) {
  // Triangle 0 pierces triangle 1 like a chain link; triangle 2 pierces 1 too.
  const Mesh mesh = mesh_of(
      {{0, 0, 0}, {2, 0, 0}, {1, 0, 2}, {1, -1, 1}, {1, 1, 1}, {3, 0, 1}, {1.5, 0.5, 0}, {1.5, 0.5, 2}, {2.5, 0.5, 2}},
      {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
  MeshStructure s = built(mesh);
  EXPECT_EQ(find_self_intersections(s), (Pairs{{0, 1}, {1, 2}}));
  remove_triangle(s, 0);
  EXPECT_EQ(find_self_intersections(s), (Pairs{{1, 2}}));
  // Triangle 2 collapsed by an edit.
  unlink_triangle(s, 2);
  s.triangles[2] = {6, 7, 6};
  link_triangle(s, 2);
  EXPECT_TRUE(find_self_intersections(s).empty());
  EXPECT_EQ(self_intersection_items(s).size(), 1u);
}

}  // namespace
}  // namespace tessel
