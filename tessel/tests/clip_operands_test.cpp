// Clipping one operand against the other: box test, skip set, flip pass,
// joining of partial lists, and the same list serially and on the pool.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include "boolean_fixtures.h"
#include "clip/clip_operands.h"

namespace tessel {
namespace {

using testing::unit_cube_at;

// One corner is enough here: the lists are only joined, never clipped, and x tells the fragments
// apart.
Fragment tagged(double x) { return Fragment{{Corner{std::nullopt, {x, 0, 0}}}, 0}; }

// Positions and attributes are compared without tolerance and in list order, so a fragment that is
// moved or rounded differently counts as a difference.
bool same_fragments(const std::vector<Fragment>& a, const std::vector<Fragment>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].corners != b[i].corners || a[i].coplanar_kept != b[i].coplanar_kept) return false;
  }
  return true;
}

// Every group clipped one after another through clip_group.
std::vector<Fragment> serial_clip(const OperandCache& other, const Mesh& mesh, std::uint8_t keep_inside,
                                  const FragmentSource& source) {
  const std::vector<ClipGroup> groups = group_clip_triangles(mesh, nullptr);
  const Aabb& bounds = other.position_bounds;
  // Derived from the diagonal of the other operand's box. The comparison with clip_operands holds
  // only while both work with the same groups, box and tolerance.
  const double tolerance = relative_tolerance(1e-7, length(bounds.max - bounds.min));
  const ClipContext context{groups, mesh, bounds, tolerance, other, keep_inside, source};
  SplitScratch scratch;
  std::vector<Fragment> out;
  // The groups share one scratch object and append to one list, so the fragments come out in group
  // order. This is the order the pool has to reproduce.
  for (std::size_t i = 0; i < groups.size(); ++i) clip_group(context, i, scratch, out);
  return out;
}

TEST(ClipOperandsTest, JoiningKeepsBothListsInOrder) {
  const auto xs = [](const std::vector<Fragment>& list) {
    std::vector<double> out;
    for (const Fragment& f : list) out.push_back(f.corners[0].position.x);
    return out;
  };
  EXPECT_EQ(xs(append_fragment_lists({tagged(1), tagged(2)}, {tagged(3)})), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(xs(append_fragment_lists({tagged(1)}, {})), (std::vector<double>{1}));
  EXPECT_EQ(xs(append_fragment_lists({}, {tagged(4), tagged(5)})), (std::vector<double>{4, 5}));
}

TEST(ClipOperandsTest, MeshAwayFromTheOtherComesOutWholeOrNotAtAll) {
  const Mesh cube = unit_cube_at({0, 0, 0});
  const OperandCache cache = build_operand_cache(cube, 0);
  Mesh far = unit_cube_at({5, 0, 0});
  // The far cube lies wholly outside, so keep_inside = 0 returns all of it. The same call with 1,
  // at the end of the test, returns nothing.
  const std::vector<Fragment> kept = clip_operands(cache, far, 0, {}, nullptr);
  // The merged quadrilateral groups come out as their two triangles, seed first.
  ASSERT_EQ(kept.size(), 12u);
  for (std::size_t t = 0; t < 12; ++t) {
    ASSERT_EQ(kept[t].corners.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(kept[t].corners[k].position, far.positions[far.triangles[t][k]]) << t;
  }
  EXPECT_TRUE(clip_operands(cache, far, 1, {}, nullptr).empty());
}

TEST(ClipOperandsTest, EmptyOperandsAndSkippedTrianglesGiveNothing) {
  const Mesh cube = unit_cube_at({0, 0, 0});
  const OperandCache cache = build_operand_cache(cube, 0);
  EXPECT_TRUE(clip_operands(cache, Mesh{}, 0, {}, nullptr).empty());
  TriangleSet all;
  for (std::uint32_t t = 0; t < 12; ++t) all.insert(t);
  // This box lies wholly inside the cube, so with keep_inside = 1 its triangles would be kept. An
  // empty result is then due to the skip set alone.
  const Mesh inner = testing::box_mesh({0.25, 0.25, 0.25}, {0.75, 0.75, 0.75});
  EXPECT_TRUE(clip_operands(cache, inner, 1, {}, &all).empty());
  TriangleSet some{0, 5};
  const std::vector<Fragment> rest = clip_operands(cache, inner, 1, {}, &some);
  // 12 - 2 = 10: skipping a triangle does not take its group partner with it.
  EXPECT_EQ(rest.size(), 10u);
  // Against an operand without positions, everything is away from it.
  const Mesh nothing;
  const OperandCache none = build_operand_cache(nothing, 0);
  // With no box to overlap, the whole cube counts as outside and comes out as its 12 triangles.
  EXPECT_EQ(clip_operands(none, cube, 0, {}, nullptr).size(), 12u);
  EXPECT_TRUE(clip_operands(none, cube, 1, {}, nullptr).empty());
}

TEST(ClipOperandsTest, FlipReversesCornersAndNegatesNormals) {
  Mesh tri;
  // At x = 10 the triangle is clear of the unit cube and is not cut, so any change in it comes
  // from the flip.
  tri.positions = {{10, 0, 0}, {11, 0, 0}, {10, 1, 0}};
  tri.triangles = {{0, 1, 2}};
  tri.normals = std::vector<Point3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  const Mesh cube = unit_cube_at({0, 0, 0});
  const OperandCache cache = build_operand_cache(cube, 0);
  FragmentSource flip;
  flip.flip = 1;
  const std::vector<Fragment> out = clip_operands(cache, tri, 0, flip, nullptr);
  ASSERT_EQ(out.size(), 1u);
  // The whole list is reversed, so the last corner comes first. Swapping only the second and third
  // corners would also turn the winding but would fail here.
  EXPECT_EQ(out[0].corners[0].position, (Point3{10, 1, 0}));
  EXPECT_EQ(out[0].corners[2].position, (Point3{10, 0, 0}));
  EXPECT_EQ(*out[0].corners[1].attributes->normal, (Point3{-0.0, -0.0, -1}));
}

TEST(ClipOperandsTest, BoxesTouchingWithinTwiceTheToleranceOverlap) {
  const Mesh cube = unit_cube_at({0, 0, 0});
  const OperandCache cache = build_operand_cache(cube, 0);
  // The diagonal of the unit cube is sqrt(3), so the tolerance is about 1.73e-7.
  const double tolerance = 1e-7 * std::sqrt(3.0);
  // A square beyond the face x = 1 whose outline fan (0 1 2, 0 2 3) differs
  // from its own triangles (0 1 3, 1 2 3): overlapping groups go through the
  // splitter as their outline, the others come out as their triangles.
  const auto first_triangle_far_corner = [&](double gap) {
    Mesh square;
    square.positions = {{1 + gap, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1 + gap, 1, 0}};
    square.triangles = {{0, 1, 3}, {1, 2, 3}};
    const std::vector<Fragment> out = clip_operands(cache, square, 0, {}, nullptr);
    EXPECT_EQ(out.size(), 2u);
    // The third corner shows the route taken: vertex 2 if the outline was fanned as (0, 1, 2),
    // vertex 3 if the square's own triangle (0, 1, 3) came out.
    return out[0].corners[2].position;
  };
  // 1.9 tolerances is within the limit of two, so the boxes overlap and the outline route gives
  // vertex 2. At 2.1 they are apart and vertex 3 comes out, with the gap still in its x.
  EXPECT_EQ(first_triangle_far_corner(1.9 * tolerance), (Point3{2, 1, 0}));
  EXPECT_EQ(first_triangle_far_corner(2.1 * tolerance), (Point3{1 + 2.1 * tolerance, 1, 0}));
}

// Separate triangles standing across the unit sphere's surface, one group each.
Mesh loose_triangles(int count) {
  Mesh mesh;
  for (int i = 0; i < count; ++i) {
    // The angle and the height both change with i, so the triangles are spread around the sphere
    // and do not share corners.
    const double a = 0.3 * i;
    const Point3 out{std::cos(a), std::sin(a), 0.1 * i - 1};
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    // For the counts used here, out is between 1 and about 1.41 long. Half of it is at most 0.71
    // from the center and 1.5 times it at least 1.5, so each triangle passes through the surface
    // at radius 1.
    mesh.positions.insert(mesh.positions.end(), {out * 0.5, out * 1.5, out * 1.5 + Point3{0, 0, 0.3}});
    mesh.triangles.push_back({base, base + 1, base + 2});
  }
  return mesh;
}

TEST(ClipOperandsTest, PoolAndSerialClipsGiveTheSameList) {
  const Mesh sphere = testing::uv_sphere_mesh({0, 0, 0}, 1, 16, 8);  // 224 triangles
  const OperandCache cache = build_operand_cache(sphere, 0);
  const Mesh big = testing::uv_sphere_mesh({0.5, 0.3, 0.2}, 1, 40, 20);
  // The third case needs a cache of its own, built from the larger, shifted sphere, so that two
  // finely divided surfaces cross.
  const OperandCache big_cache = build_operand_cache(big, 0);
  const struct {
    const char* name;
    const OperandCache& other;
    Mesh clipped;
  } cases[] = {
      {"18 x 224 pairs, serial", cache, loose_triangles(18)},
      {"19 x 224 pairs, on the pool", cache, loose_triangles(19)},
      {"many groups, many tasks", big_cache, testing::uv_sphere_mesh({0, 0, 0}, 1, 48, 24)},
  };
  // Coplanar pieces facing the same way are kept and those facing the opposite way dropped, for
  // both ways of clipping.
  const FragmentSource source{std::vector<std::uint32_t>{0}, 0, 1, 0};
  for (const auto& c : cases) {
    const std::vector<Fragment> serial = serial_clip(c.other, c.clipped, 0, source);
    // Two empty lists would compare equal and hide a clip that returns nothing.
    ASSERT_FALSE(serial.empty()) << c.name;
    for (int threads : {1, 2, 8}) {
      // The limit ends with each pass of the loop. One thread checks that the result does not rely
      // on tasks running side by side, and eight that it does not depend on which task finishes
      // first.
      tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
      EXPECT_TRUE(same_fragments(clip_operands(c.other, c.clipped, 0, source, nullptr), serial))
          << c.name << " at " << threads;
    }
  }
}

}  // namespace
}  // namespace tessel
