// The operand cache: its lists and bounds, the point-in-solid test with its
// fixed rays, and the representative planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <span>

#include "boolean_fixtures.h"
#include "cache/operand_cache.h"
#include "parallel.h"

namespace tessel {
namespace {

using testing::box_mesh;
using testing::unit_cube_at;

// The hierarchy's own ray walk from the root with an infinite cut-off.
std::optional<RayCrossings> walk(const OperandCache& cache, Point3 p, Point3 d) {
  struct Visitor {
    const OperandCache& cache;
    Point3 p, d;
    RayCrossings sum;
    bool ambiguous = false;
    double operator()(std::span<const std::uint32_t> items) {
      constexpr double kInf = std::numeric_limits<double>::infinity();
      if (ambiguous) return -kInf;
      // Each listed triangle alone, through a one-triangle cache.
      for (const std::uint32_t t : items) {
        Mesh one;
        const Triangle tri = cache.triangle(t);
        one.positions = {tri.a, tri.b, tri.c};
        one.triangles = {{0, 1, 2}};
        const std::optional<RayCrossings> r = cast_inside_ray(build_operand_cache(one, 0), p, d);
        if (!r) {
          ambiguous = true;
          return -kInf;
        }
        sum.count += r->count;
        sum.winding += r->winding;
      }
      return kInf;
    }
  } visitor{cache, p, d, {}};
  cast_ray(cache.bvh, 0, p, d, std::numeric_limits<double>::infinity(), visitor);
  if (visitor.ambiguous) return std::nullopt;
  return visitor.sum;
}

// The L-shaped solid [0,2]x[0,1]x[0,1] + [0,1]x[1,2]x[0,1], closed and
// outward-facing: the two boxes' shared face is left out.
Mesh l_shape() {
  Mesh mesh;
  const auto quad = [&](Point3 a, Point3 b, Point3 c, Point3 d) {
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {a, b, c, d});
    mesh.triangles.push_back({base, base + 1, base + 2});
    mesh.triangles.push_back({base, base + 2, base + 3});
  };
  // Bottom (z = 0, facing down) and top (z = 1) as the L outline in two quads each.
  quad({0, 0, 0}, {0, 1, 0}, {2, 1, 0}, {2, 0, 0});
  quad({0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0});
  quad({0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1});
  quad({0, 1, 1}, {1, 1, 1}, {1, 2, 1}, {0, 2, 1});
  // The six walls, counter-clockwise seen from outside.
  quad({0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {0, 0, 1});  // y = 0
  quad({2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {2, 0, 1});  // x = 2
  quad({2, 1, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1});  // y = 1, x in [1, 2]
  quad({1, 1, 0}, {1, 2, 0}, {1, 2, 1}, {1, 1, 1});  // x = 1, y in [1, 2]
  quad({1, 2, 0}, {0, 2, 0}, {0, 2, 1}, {1, 2, 1});  // y = 2
  quad({0, 2, 0}, {0, 0, 0}, {0, 0, 1}, {0, 2, 1});  // x = 0
  return mesh;
}

TEST(CacheOperandTest, RayDirectionsAreTheFixedUnitVectors) {
  EXPECT_EQ(kRayDirections[0], (Point3{0.5321178771661346, 0.19804387157686965, 0.8231823550897157}));
  EXPECT_EQ(kRayDirections[4], (Point3{0.9143447729813762, -0.233087890705318, -0.3311248576114174}));
  EXPECT_EQ(kRayDirections[8], (Point3{0.12102063577775017, 0.9471615048060281, 0.2970506514544777}));
  for (const Point3& d : kRayDirections) {
    EXPECT_NEAR(length(d), 1, 1e-15);
    EXPECT_NE(d.x, 0);
    EXPECT_NE(d.y, 0);
    EXPECT_NE(d.z, 0);
  }
}

TEST(CacheOperandTest, BuildFillsTheFlatListsAndBounds) {
  Mesh mesh = unit_cube_at({0, 0, 0});
  mesh.positions.push_back({5, 5, 5});  // used by no triangle
  const OperandCache cache = build_operand_cache(mesh, 0);
  ASSERT_EQ(cache.corners.size(), 9u * 12);
  EXPECT_EQ(cache.triangle(0).b, mesh.positions[mesh.triangles[0][1]]);
  ASSERT_EQ(cache.item_ray_pairs.size(), 6u);  // one leaf: the triangles in order, two to a pair
  EXPECT_EQ(cache.item_triangles[0], 0u);
  EXPECT_EQ(cache.item_ray_pairs[0].inverse_normal_length[0], 1);  // |n| = 1
  EXPECT_EQ(cache.position_bounds.max, (Point3{5, 5, 5}));
  EXPECT_EQ(cache.triangle_bounds.max, (Point3{1, 1, 1}));
  EXPECT_DOUBLE_EQ(cache.tolerance, 1e-9 * std::sqrt(3.0));
}

TEST(CacheOperandTest, CubeCentreIsInsideAfterThreeRays) {
  const Mesh cube = unit_cube_at({0, 0, 0});
  const OperandCache cache = build_operand_cache(cube, 0);
  const Point3 centre{0.5, 0.5, 0.5};
  for (int i = 0; i < 3; ++i) {
    const std::optional<RayCrossings> ray = cast_inside_ray(cache, centre, kRayDirections[i]);
    ASSERT_TRUE(ray) << i;
    EXPECT_EQ(ray->count, 1) << i;
    EXPECT_EQ(ray->winding, 1) << i;
  }
  EXPECT_TRUE(point_inside(cache, centre));
}

TEST(CacheOperandTest, InsideTestCases) {
  const Mesh cube = unit_cube_at({0, 0, 0});
  const OperandCache cube_cache = build_operand_cache(cube, 0);
  const Mesh l = l_shape();
  const OperandCache l_cache = build_operand_cache(l, 0);
  const struct {
    const char* name;
    const OperandCache& cache;
    Point3 point;
    bool inside;
  } cases[] = {
      {"just outside the box, beyond the bounds", cube_cache, {1.01, 0.5, 0.5}, false},
      {"within the bound tolerance, outside the solid", cube_cache, {1 + 1e-10, 0.3, 0.6}, false},
      {"near a corner inside", cube_cache, {0.01, 0.02, 0.03}, true},
      {"not a number", cube_cache, {std::nan(""), 0.5, 0.5}, false},
      {"in the notch of the L", l_cache, {1.5, 1.5, 0.5}, false},
      {"in the L's long arm", l_cache, {1.5, 0.5, 0.5}, true},
      {"in the L's short arm", l_cache, {0.5, 1.5, 0.5}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(point_inside(c.cache, c.point), c.inside) << c.name;
}

TEST(CacheOperandTest, PointOnAFaceDoesNotCountThatFace) {
  const Mesh cube = unit_cube_at({0, 0, 0});
  const OperandCache cache = build_operand_cache(cube, 0);
  // On the face z = 1 the rays going up start on it: dist 0 is no hit.
  const std::optional<RayCrossings> up = cast_inside_ray(cache, {0.3, 0.4, 1}, kRayDirections[0]);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->count, 0);
}

// The one-triangle ray test by its plain definition: the box test of the
// walk, then u = (s.h) / det, v = (d.q) / det, dist = (e2.q) / det each
// formed by its division and compared as rounded.
std::optional<RayCrossings> plain_ray_test(const Triangle& t, Point3 o, Point3 d) {
  Aabb box;
  box.include(t.a);
  box.include(t.b);
  box.include(t.c);
  const Point3 inv{1 / d.x, 1 / d.y, 1 / d.z};
  const auto axis = [](double lo, double hi, double origin, double inverse) {
    const double t1 = (lo - origin) * inverse, t2 = (hi - origin) * inverse;
    return std::pair{std::min(t1, t2), std::max(t1, t2)};
  };
  const auto [xn, xf] = axis(box.min.x, box.max.x, o.x, inv.x);
  const auto [yn, yf] = axis(box.min.y, box.max.y, o.y, inv.y);
  const auto [zn, zf] = axis(box.min.z, box.max.z, o.z, inv.z);
  const double near = std::max(std::max(xn, yn), zn), far = std::min(std::min(xf, yf), zf);
  if (far < 0 || near > far) return RayCrossings{};
  const Point3 e1 = t.b - t.a, e2 = t.c - t.a;
  const double n_sq = length_sq(cross(e1, e2));
  const double inverse_length = n_sq > 0 ? 1 / std::sqrt(n_sq) : 0;
  const Point3 h = cross(d, e2);
  const double det = dot(e1, h);
  const double cosine = std::fabs(det) * inverse_length;
  if (cosine < 1e-12) return RayCrossings{};
  const Point3 s = o - t.a;
  const double u = dot(s, h) / det;
  if (u < 0 || u > 1) return RayCrossings{};
  const Point3 q = cross(s, e1);
  const double v = dot(d, q) / det;
  if (v < 0 || u + v > 1) return RayCrossings{};
  if (dot(e2, q) / det <= 0) return RayCrossings{};
  if (cosine < 0.02 || std::fmin(std::fmin(u, v), 1 - u - v) < 1e-4) return std::nullopt;
  return det < 0 ? RayCrossings{1, 1} : RayCrossings{1, -1};
}

// The ray test leaves out the divisions that cannot change its answer; at
// every scale, and for rays aimed on, just inside and just outside the
// triangle's edges and corners, it answers as the plain definition does.
TEST(CacheOperandTest, RayTestAgreesWithItsPlainDefinitionAtEveryScale) {
  const std::array<double, 7> scales{1e-150, 1e-40, 1e-3, 1, 1e5, 1e40, 1e150};
  const std::array<double, 11> weights{0, 1e-300, 1e-17, 1e-4, 0.25, 0.5, 1 - 1e-4, 1 - 0x1p-53, 1, 1 + 0x1p-52, 1.5};
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (const double scale : scales) {
    const Triangle t{{0.1 * scale, -0.2 * scale, 0.3 * scale}, {1.1 * scale, 0.1 * scale, 0.2 * scale},
                     {0.2 * scale, 0.9 * scale, 0.4 * scale}};
    Mesh one;
    one.positions = {t.a, t.b, t.c};
    one.triangles = {{0, 1, 2}};
    const OperandCache cache = build_operand_cache(one, 0);
    for (const double wu : weights) {
      for (const double wv : weights) {
        for (const double sign : {1.0, -1.0}) {
          const Point3 aim = t.a + (t.b - t.a) * (sign * wu) + (t.c - t.a) * wv;
          const Point3 direction = normalize(Point3{unit(random), unit(random), unit(random)});
          const Point3 origin = aim - direction * (scale * (0.5 + unit(random) * 0.25));
          const std::optional<RayCrossings> expected = plain_ray_test(t, origin, direction);
          const std::optional<RayCrossings> actual = cast_inside_ray(cache, origin, direction);
          ASSERT_EQ(expected.has_value(), actual.has_value()) << scale << " " << wu << " " << wv;
          if (expected) {
            EXPECT_EQ(expected->count, actual->count) << scale << " " << wu << " " << wv;
            EXPECT_EQ(expected->winding, actual->winding) << scale << " " << wu << " " << wv;
          }
        }
      }
    }
  }
}

// The walk tests its triangles two at a time, screened by their widened
// boxes, over leaves of odd and even sizes: for rays from inside, outside
// and on the surfaces of a sphere and a grid of cylinders (whose side faces
// stand almost square to some ray directions, so that some triangles are
// never screened), it answers as the plain test of every triangle does.
TEST(CacheOperandTest, RayWalkAgreesWithThePlainTestOfEveryTriangle) {
  const Mesh sphere = testing::uv_sphere_mesh({0.2, -0.1, 0.3}, 1.5, 37, 19);
  const Mesh cylinders = testing::cylinder_grid(9, 3);
  std::mt19937_64 random(11);
  int compared = 0, screened = 0, unscreened = 0;
  for (const Mesh* mesh : {&sphere, &cylinders}) {
    const OperandCache cache = build_operand_cache(*mesh, 0);
    ASSERT_GT(cache.bvh.nodes.size(), 3u);
    for (const RayTrianglePair& pair : cache.item_ray_pairs) {
      for (int lane = 0; lane < 2; ++lane) ++(std::isinf(pair.low[0][lane]) ? unscreened : screened);
    }
    const Aabb& b = cache.triangle_bounds;
    std::uniform_real_distribution<double> x(b.min.x - 0.1, b.max.x + 0.1), y(b.min.y - 0.1, b.max.y + 0.1),
        z(b.min.z - 0.1, b.max.z + 0.1);
    std::uniform_int_distribution<std::size_t> pick(0, mesh->triangles.size() - 1);
    for (int i = 0; i < 600; ++i) {
      Point3 origin{x(random), y(random), z(random)};
      if (i % 3 == 0) {
        // A point on a face.
        const Triangle t = cache.triangle(static_cast<std::uint32_t>(pick(random)));
        origin = t.a + (t.b - t.a) * 0.3 + (t.c - t.a) * 0.25;
      }
      const Point3 d = kRayDirections[static_cast<std::size_t>(i) % kRayDirections.size()];
      RayCrossings expected;
      bool ambiguous = false;
      for (std::uint32_t t = 0; t < cache.triangle_count(); ++t) {
        const std::optional<RayCrossings> one = plain_ray_test(cache.triangle(t), origin, d);
        if (!one) {
          ambiguous = true;
          break;
        }
        expected.count += one->count;
        expected.winding += one->winding;
      }
      const std::optional<RayCrossings> actual = cast_inside_ray(cache, origin, d);
      ASSERT_EQ(actual.has_value(), !ambiguous) << i;
      if (!actual) continue;
      ++compared;
      EXPECT_EQ(actual->count, expected.count) << i;
      EXPECT_EQ(actual->winding, expected.winding) << i;
    }
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(screened, 100);
  EXPECT_GT(unscreened, 10);
}

TEST(CacheOperandTest, RaysNearAnEdgeOrGrazingAreAmbiguous) {
  // One triangle in the plane z = 1 with its edge x = 0 along y.
  Mesh mesh;
  mesh.positions = {{0, -10, 1}, {10, 0, 1}, {0, 10, 1}};
  mesh.triangles = {{0, 1, 2}};
  const OperandCache cache = build_operand_cache(mesh, 0);
  const Point3 up{0, 0, 1};
  const auto through = [&](Point3 p, Point3 d) { return cast_inside_ray(cache, p, d); };
  const std::optional<RayCrossings> clear = through({5, 0, 0}, up);
  ASSERT_TRUE(clear);
  EXPECT_EQ(clear->count, 1);
  EXPECT_EQ(clear->winding, 1);  // leaves through the front
  EXPECT_EQ(through({5, 0, 2}, {0, 0, -1})->winding, -1);
  EXPECT_FALSE(through({0.0005, 0, 0}, up));  // barycentric weight below 1e-4
  // A direction at a cosine of about 0.01 with the normal.
  EXPECT_FALSE(through({2, 0, 0.99}, normalize({1, 0, 0.01})));
  EXPECT_EQ(through({5, 0, 2}, up)->count, 0);  // behind the origin
}

TEST(CacheOperandTest, SearchesAgreeWithTheHierarchysOwnWalkAndQuery) {
  const Mesh sphere = testing::uv_sphere_mesh({0, 0, 0}, 1, 40, 20);
  const OperandCache cache = build_operand_cache(sphere, 0);
  ASSERT_GT(cache.bvh.nodes.size(), 1u);
  int ambiguous = 0;
  for (int i = 0; i < 200; ++i) {
    const Point3 p{std::sin(i * 1.3) * 1.1, std::cos(i * 0.7) * 1.1, std::sin(i * 0.9 + 0.4) * 1.1};
    const Point3 d = kRayDirections[i % 9];
    const std::optional<RayCrossings> mine = cast_inside_ray(cache, p, d);
    const std::optional<RayCrossings> theirs = walk(cache, p, d);
    ASSERT_EQ(mine.has_value(), theirs.has_value()) << i;
    if (!mine) {
      ++ambiguous;
      continue;
    }
    EXPECT_EQ(mine->count, theirs->count) << i;
    EXPECT_EQ(mine->winding, theirs->winding) << i;
    const Aabb box{{p.x - 0.2, p.y - 0.1, p.z - 0.3}, {p.x + 0.2, p.y + 0.3, p.z + 0.1}};
    std::vector<std::uint32_t> found, expected;
    query_triangles(cache, box, found);
    query_bvh(cache.bvh, 0, box, expected);
    EXPECT_EQ(found, expected) << i;
  }
  EXPECT_LT(ambiguous, 20);
}

TEST(CacheOperandTest, EmptyMeshIsOutsideEverywhere) {
  const Mesh empty;
  const OperandCache cache = build_operand_cache(empty, 0);
  EXPECT_TRUE(cache.triangle_bounds.is_empty());
  EXPECT_EQ(cache.tolerance, 0);
  EXPECT_FALSE(point_inside(cache, {0, 0, 0}));
  EXPECT_TRUE(get_representative_planes(cache).empty());
}

TEST(CacheOperandTest, OverlappingCubesAreOutsideByParityInsideByWinding) {
  Mesh two = unit_cube_at({0, 0, 0});
  const Mesh other = unit_cube_at({0.5, 0.5, 0.5});
  for (const TriangleIndices& t : other.triangles) two.triangles.push_back({t[0] + 8, t[1] + 8, t[2] + 8});
  two.positions.insert(two.positions.end(), other.positions.begin(), other.positions.end());
  const Point3 both{0.75, 0.75, 0.75};
  const OperandCache parity = build_operand_cache(two, 0);
  EXPECT_EQ(cast_inside_ray(parity, both, kRayDirections[0])->count, 2);
  EXPECT_EQ(cast_inside_ray(parity, both, kRayDirections[0])->winding, 2);
  EXPECT_FALSE(point_inside(parity, both));
  const OperandCache winding = build_operand_cache(two, 1);
  EXPECT_TRUE(point_inside(winding, both));
}

Mesh triangles_of(std::vector<Point3> positions) {
  Mesh mesh;
  mesh.positions = std::move(positions);
  for (std::uint32_t i = 0; i + 2 < mesh.positions.size(); i += 3) mesh.triangles.push_back({i, i + 1, i + 2});
  return mesh;
}

TEST(CacheOperandTest, ClosedMeansEveryEdgeIsMetByItsReverse) {
  const auto closed = [](const Mesh& mesh) { return build_operand_cache(mesh, 0).closed; };
  const Mesh cube = unit_cube_at({0, 0, 0});
  EXPECT_TRUE(closed(cube));
  EXPECT_TRUE(closed(testing::cylinder_mesh(0, 0, 1, 0, 2, 24)));
  EXPECT_TRUE(closed(Mesh{}));
  Mesh corners_only;  // corners and no triangles: no edges to pair, and no edge list to walk
  corners_only.positions = cube.positions;
  EXPECT_TRUE(closed(corners_only));
  Mesh open = cube;
  open.triangles.pop_back();
  EXPECT_FALSE(closed(open));
  Mesh flipped = cube;
  std::swap(flipped.triangles[3][0], flipped.triangles[3][1]);
  EXPECT_FALSE(closed(flipped));  // every edge twice, one pair in the same direction
  Mesh doubled = cube;
  doubled.triangles.push_back(cube.triangles[0]);
  EXPECT_FALSE(closed(doubled));
  Mesh sheet = cube;  // a triangle and its reverse: balanced
  sheet.triangles.push_back({0, 3, 6});
  sheet.triangles.push_back({0, 6, 3});
  EXPECT_TRUE(closed(sheet));
  Mesh degenerate = cube;  // a repeated corner: its two proper edges cancel
  degenerate.triangles.push_back({0, 0, 7});
  EXPECT_TRUE(closed(degenerate));
  Mesh unused_nan = cube;
  unused_nan.positions.push_back({std::nan(""), 0, 0});
  EXPECT_TRUE(closed(unused_nan));
  Mesh used_infinity = cube;
  used_infinity.positions[7].z = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(closed(used_infinity));
  // Corners shared by position but not by index do not pair up.
  std::vector<Point3> corners;
  for (const TriangleIndices& t : cube.triangles) {
    for (const std::uint32_t i : t) corners.push_back(cube.positions[i]);
  }
  EXPECT_FALSE(closed(triangles_of(corners)));
}

// A point on the cube's bottom face: the rays going up cross the top face,
// those going down nothing (a start on a face is no hit). The fixed order
// starts with three rays up; a closed operand tries the rays that leave its
// bounds soonest first, the four going down.
TEST(CacheOperandTest, ClosedOperandTriesTheRaysThatLeaveSoonestFirst) {
  const Point3 on_bottom{0.3, 0.4, 0};
  const Mesh cube = unit_cube_at({0, 0, 0});
  const OperandCache closed = build_operand_cache(cube, 0);
  ASSERT_TRUE(closed.closed);
  EXPECT_FALSE(point_inside(closed, on_bottom));
  Mesh with_flake = cube;  // a loose triangle inside, away from the rays
  const auto base = static_cast<std::uint32_t>(with_flake.positions.size());
  with_flake.positions.insert(with_flake.positions.end(), {{0.1, 0.9, 0.5}, {0.12, 0.9, 0.5}, {0.1, 0.92, 0.5}});
  with_flake.triangles.push_back({base, base + 1, base + 2});
  const OperandCache open = build_operand_cache(with_flake, 0);
  ASSERT_FALSE(open.closed);
  EXPECT_TRUE(point_inside(open, on_bottom));
}

// Off the surface of a closed operand the order of the rays does not
// matter: the answer is that of the first three counted rays in the fixed
// order, which agree.
TEST(CacheOperandTest, ClosedOperandAnswersAsTheFixedOrderOffItsSurface) {
  Mesh two = testing::cylinder_mesh(0, 0, 1, 0, 2, 32);
  const Mesh other = testing::cylinder_mesh(0.7, 0.2, 0.6, -0.5, 1.5, 20);
  const auto base = static_cast<std::uint32_t>(two.positions.size());
  for (const TriangleIndices& t : other.triangles) two.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
  two.positions.insert(two.positions.end(), other.positions.begin(), other.positions.end());
  std::mt19937_64 random(30);
  std::uniform_real_distribution<double> x(-1.2, 1.5), z(-0.7, 2.2);
  for (const std::uint8_t mode : {0, 1}) {
    const OperandCache cache = build_operand_cache(two, mode);
    ASSERT_TRUE(cache.closed);
    int decided = 0;
    for (int i = 0; i < 2000; ++i) {
      const Point3 p{x(random), x(random), z(random)};
      int counted = 0, votes = 0;
      for (const Point3& d : kRayDirections) {
        const std::optional<RayCrossings> ray = cast_inside_ray(cache, p, d);
        if (!ray) continue;
        ++counted;
        votes += (mode == 0 ? (ray->count & 1) != 0 : ray->winding != 0) ? 1 : 0;
        if (counted == 3) break;
      }
      if (counted < 3 || (votes != 0 && votes != 3)) continue;
      ++decided;
      EXPECT_EQ(point_inside(cache, p), votes == 3) << i;
    }
    EXPECT_GT(decided, 1900);
  }
}

TEST(CacheOperandTest, CoplanarTrianglesShareTheLargestOnesPlane) {
  // Areas 1 and 4 in z = 0 (the smaller first), facing up; the smaller one
  // is tilted a little, within the normal and offset limits.
  const Mesh mesh = triangles_of({{0, 0, 0}, {1, 0, 1e-9}, {0, 2, 0}, {5, 5, 0}, {9, 5, 0}, {5, 7, 0}});
  const OperandCache cache = build_operand_cache(mesh, 0);
  const auto& planes = get_representative_planes(cache);
  ASSERT_EQ(planes.size(), 2u);
  ASSERT_TRUE(planes[0] && planes[1]);
  EXPECT_EQ(planes[0]->normal, planes[1]->normal);
  EXPECT_EQ(planes[0]->d, planes[1]->d);
  EXPECT_EQ(planes[1]->normal, (Point3{0, 0, 1}));
  EXPECT_EQ(&get_representative_planes(cache), &planes);  // built once
}

TEST(CacheOperandTest, RepresentativePlaneCases) {
  const struct {
    const char* name;
    std::vector<Point3> corners;
    bool shared;
  } cases[] = {
      {"opposite facing", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 2, 0}, {2, 0, 0}}, false},
      {"equal areas", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 3, 0}, {4, 3, 0}, {3, 4, 0}}, true},
      {"offsets apart", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.5}, {1, 0, 0.5}, {0, 1, 0.5}}, false},
      // Turned 4e-7 about the x axis, so the offsets at the origin agree,
      // and 10,000 away, where the planes lie 4e-3 (2.8 K) apart.
      {"turned about the origin, far away",
       {{-5000, -1, 0}, {5000, -1, 0}, {0, 1, 0}, {0, 10000, 4e-3}, {1, 10000, 4e-3}, {0, 10001, 4.0004e-3}},
       false},
  };
  for (const auto& c : cases) {
    const Mesh mesh = triangles_of(c.corners);
    const OperandCache cache = build_operand_cache(mesh, 0);
    const auto& planes = get_representative_planes(cache);
    ASSERT_TRUE(planes[0] && planes[1]) << c.name;
    const bool same = planes[0]->normal == planes[1]->normal && planes[0]->d == planes[1]->d;
    EXPECT_EQ(same, c.shared) << c.name;
    // Each keeps its own plane unless shared; with equal areas the lower index supplies it.
    EXPECT_EQ(planes[0]->normal, (Point3{0, 0, 1})) << c.name;
  }
}

TEST(CacheOperandTest, DegenerateTriangleHasNoRepresentativePlane) {
  const Mesh mesh = triangles_of({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const OperandCache cache = build_operand_cache(mesh, 0);
  const auto& planes = get_representative_planes(cache);
  EXPECT_FALSE(planes[0]);
  EXPECT_TRUE(planes[1]);
}

TEST(CacheOperandTest, NormalsInNeighbouringCellsStillSharePlanes) {
  // Normals about 5e-5 apart on either side of the cell boundary x = 0.0005;
  // the smaller triangle is small enough for the larger one's plane to pass
  // near its corners.
  const auto tilted = [](double nx, double x0) {
    const Point3 n = normalize({nx, 0, 1});
    const Point3 u = normalize(cross(n, {0, 1, 0}));
    const Point3 v = cross(n, u);
    const Point3 o{x0, 0, 0};
    return std::vector<Point3>{o, o + u * 2, o + v * 2};
  };
  std::vector<Point3> corners = tilted(0.000475, 0);
  for (const Point3& p : tilted(0.000525, 0)) corners.push_back(p * 0.002);
  const Mesh mesh = triangles_of(corners);
  const OperandCache cache = build_operand_cache(mesh, 0);
  const auto& planes = get_representative_planes(cache);
  ASSERT_TRUE(planes[0] && planes[1]);
  EXPECT_EQ(planes[1]->normal, planes[0]->normal);
}

// The representative planes by their plain definition: a stable sort by
// area, then a search of all 27 cells around each normal's cell, in
// lexicographic cell order and each cell's planes in the order stored, for
// one that passes near the candidate's corners.
std::vector<std::optional<Plane>> plain_representative_planes(const OperandCache& cache) {
  std::vector<PlaneCandidate> candidates =
      collect_triangle_planes(cache, 0, static_cast<std::uint32_t>(cache.triangle_count()));
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const PlaneCandidate& a, const PlaneCandidate& b) { return a.area > b.area; });
  const Aabb& bounds = cache.position_bounds;
  const double reach = relative_tolerance(1e-7, bounds.is_empty() ? 0 : length(bounds.max - bounds.min));
  const auto cell_of = [](double y) {
    double r = std::floor(y + 0.5);
    if (r - y > 0.5) r -= 1;
    return static_cast<std::int64_t>(r);
  };
  std::map<std::array<std::int64_t, 3>, std::vector<Plane>> cells;
  std::vector<std::optional<Plane>> result(cache.triangle_count());
  for (const PlaneCandidate& candidate : candidates) {
    const Point3 u = candidate.plane.normal;
    const std::array<std::int64_t, 3> home{cell_of(u.x / 0.001), cell_of(u.y / 0.001), cell_of(u.z / 0.001)};
    std::optional<Plane> match;
    for (std::int64_t i = -1; i <= 1 && !match; ++i) {
      for (std::int64_t j = -1; j <= 1 && !match; ++j) {
        for (std::int64_t k = -1; k <= 1 && !match; ++k) {
          const auto cell = cells.find({home[0] + i, home[1] + j, home[2] + k});
          if (cell == cells.end()) continue;
          for (const Plane& p : cell->second) {
            const Triangle tri = cache.triangle(static_cast<std::uint32_t>(candidate.triangle));
            const auto near = [&](Point3 c) { return std::fabs(dot(p.normal, c) + p.d) <= 2 * reach; };
            if (dot(p.normal, u) >= 0.999999995 && std::fabs(p.d - candidate.plane.d) <= reach && near(tri.a) &&
                near(tri.b) && near(tri.c)) {
              match = p;
              break;
            }
          }
        }
      }
    }
    if (!match) cells[home].push_back(candidate.plane);
    result[candidate.triangle] = match ? *match : candidate.plane;
  }
  return result;
}

TEST(CacheOperandTest, RepresentativePlanesFollowTheirPlainDefinition) {
  // A tilted plate of 2 x 90 x 90 triangles whose heights are jittered by
  // about the offset limit: the normals spread over neighbouring cells, the
  // offsets lie either side of the limit, and equal areas are common.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> jitter(-3e-7, 3e-7);
  Mesh plate;
  constexpr std::uint32_t kSide = 90;
  for (std::uint32_t r = 0; r <= kSide; ++r) {
    for (std::uint32_t c = 0; c <= kSide; ++c) {
      const double x = c * 0.01, y = r * 0.01;
      plate.positions.push_back({x, y, 0.5 * x + 0.25 * y + (c % 7 == 0 ? 0 : jitter(random))});
    }
  }
  for (std::uint32_t r = 0; r < kSide; ++r) {
    for (std::uint32_t c = 0; c < kSide; ++c) {
      const std::uint32_t a = r * (kSide + 1) + c, b = a + 1, d = a + kSide + 1, e = d + 1;
      plate.triangles.push_back({a, b, e});
      plate.triangles.push_back({a, e, d});
    }
  }
  const Mesh sphere = testing::uv_sphere_mesh({0, 0, 0}, 1, 100, 40);
  // Many parallel faces under one normal: the sides of a grid of cylinders,
  // and level triangles whose heights lie within about the offset limit of
  // multiples of 64 K, where the offsets' slots part.
  const Mesh cylinders = testing::cylinder_grid(36, 6);
  Mesh levels;
  levels.positions = {{0, 0, -1}, {10, 10, 1}};  // the bounds, and so K
  const double k = 1e-7 * length(Point3{10, 10, 2});
  std::uniform_real_distribution<double> near_limit(-1.3 * k, 1.3 * k), place(0, 9), size(0.05, 0.5);
  for (std::uint32_t i = 0; i < 600; ++i) {
    const double h = (static_cast<double>(i % 40) - 20) * 64 * k + near_limit(random);
    const double x = place(random), y = place(random), s = size(random);
    const auto first = static_cast<std::uint32_t>(levels.positions.size());
    levels.positions.push_back({x, y, h});
    levels.positions.push_back({x + s, y, h});
    levels.positions.push_back({x, y + s * 0.7, h});
    levels.triangles.push_back({first, first + 1, first + 2});
  }
  for (const Mesh* mesh : {static_cast<const Mesh*>(&plate), &sphere, &cylinders, static_cast<const Mesh*>(&levels)}) {
    const OperandCache cache = build_operand_cache(*mesh, 0);
    const auto& built = get_representative_planes(cache);
    const auto expected = plain_representative_planes(cache);
    ASSERT_EQ(built.size(), expected.size());
    std::set<std::array<double, 4>> distinct;
    for (std::size_t i = 0; i < built.size(); ++i) {
      ASSERT_EQ(built[i].has_value(), expected[i].has_value()) << i;
      ASSERT_TRUE(built[i]->normal == expected[i]->normal && built[i]->d == expected[i]->d) << i;
      distinct.insert({built[i]->normal.x, built[i]->normal.y, built[i]->normal.z, built[i]->d});
    }
    // Some planes are shared and some are not.
    EXPECT_GT(distinct.size(), 1u);
    EXPECT_LT(distinct.size(), built.size());
  }
}

TEST(CacheOperandTest, ConcurrentFirstRequestsGetOneTable) {
  const Mesh sphere = testing::uv_sphere_mesh({0, 0, 0}, 1, 64, 32);
  const OperandCache cache = build_operand_cache(sphere, 0);
  const std::vector<const void*> seen = parallel_map_indexed(
      64, [&](std::size_t) { return static_cast<const void*>(&get_representative_planes(cache)); });
  for (const void* p : seen) EXPECT_EQ(p, seen.front());
  const auto& built = get_representative_planes(cache);
  const auto again = build_representative_planes(cache);
  ASSERT_EQ(built.size(), again.size());
  for (std::size_t i = 0; i < built.size(); ++i) {
    ASSERT_EQ(built[i].has_value(), again[i].has_value()) << i;
    if (built[i]) {
      EXPECT_TRUE(built[i]->normal == again[i]->normal && built[i]->d == again[i]->d) << i;
    }
  }
}

}  // namespace
}  // namespace tessel
