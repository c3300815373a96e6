// The point-in-solid test of an operand cache. Up to nine rays along fixed
// directions are cast through the hierarchy; a ray that grazes a face
// (|cos| < 0.02) or hits within 1e-4 barycentric weight of an edge or corner
// is ambiguous and is skipped. Each counted ray votes inside on an odd
// crossing count (or a nonzero winding in the winding mode); three counted
// rays that agree decide at once, else the majority of the counted rays
// does, a tie and no counted ray at all answering outside.
//
// A ray's answer is a function of the set of triangles it hits, since one
// ambiguous hit discards it whatever the order of the tests: so it does not
// depend on the shape of the hierarchy nor on the order of the walk. The
// walk here visits the nodes whose boxes the half-line meets, with the slab
// test of the hierarchy's own ray walk, depth first over the ray layout.
#include <algorithm>
#include <array>
#include <cmath>

#include "cache/operand_cache.h"

namespace tessel {

const std::array<Point3, 9> kRayDirections{{
    {0.5321178771661346, 0.19804387157686965, 0.8231823550897157},
    {-0.7409099849049189, 0.6109257770268629, 0.2789661076767509},
    {0.2879037123096561, -0.8367201638999381, 0.4658442011677075},
    {-0.3720919180570424, -0.4511114382895864, -0.8112003912480146},
    {0.9143447729813762, -0.233087890705318, -0.3311248576114174},
    {-0.20101346835358466, 0.869058228852065, -0.45203028704388193},
    {0.654957429150613, 0.5029673081874172, -0.5639633435739628},
    {-0.8332058272621407, -0.27606819726812826, 0.4791183568530197},
    {0.12102063577775017, 0.9471615048060281, 0.2970506514544777},
}};

namespace {

constexpr double kParallelCosine = 1e-12;
constexpr double kGrazing = 0.02;
constexpr double kNearEdge = 1e-4;

// A point with a coordinate that is not a finite number is outside too; an
// infinite one could only lie within the bounds of a triangle with an
// infinite corner, which no ray test can classify.
bool outside_bounds(const OperandCache& cache, Point3 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return true;
  const Aabb& b = cache.triangle_bounds;
  const double tol = cache.tolerance;
  const auto within = [tol](double v, double lo, double hi) { return v >= lo - tol && v <= hi + tol; };
  return !(within(p.x, b.min.x, b.max.x) && within(p.y, b.min.y, b.max.y) && within(p.z, b.min.z, b.max.z));
}

// The slab test of the hierarchy's ray walk: whether the half-line misses
// the box. Per axis the walk takes t1 = (min - o) x inv and t2 = (max - o) x
// inv, the smaller as entry and the larger as exit. No direction component
// is 0 and o is finite, so neither is NaN, and the entry is t1 exactly when
// inv > 0 (rounding is monotonic): picking the entry and exit planes by the
// signs of inv gives the same values as the walk's NaN-skipping minimum and
// maximum. The signs are template arguments, fixed once per ray, so that
// the test per box runs without branches on them.
template <bool kPositiveX, bool kPositiveY, bool kPositiveZ>
struct RaySlabs {
  Point3 origin;
  Point3 inverse;

  bool misses(const Aabb& b) const {
    const double xn = ((kPositiveX ? b.min.x : b.max.x) - origin.x) * inverse.x;
    const double xf = ((kPositiveX ? b.max.x : b.min.x) - origin.x) * inverse.x;
    const double yn = ((kPositiveY ? b.min.y : b.max.y) - origin.y) * inverse.y;
    const double yf = ((kPositiveY ? b.max.y : b.min.y) - origin.y) * inverse.y;
    const double zn = ((kPositiveZ ? b.min.z : b.max.z) - origin.z) * inverse.z;
    const double zf = ((kPositiveZ ? b.max.z : b.min.z) - origin.z) * inverse.z;
    const double near = std::max(std::max(xn, yn), zn);
    const double far = std::min(std::min(xf, yf), zf);
    return far < 0 || near > far;
  }
};

// One ray against one triangle (Moller-Trumbore): u = (s.h) / det,
// v = (d.q) / det and dist = (e2.q) / det with h = d x e2, det = e1.h,
// s = o - P0, q = s x e1; |det| / |n| is the cosine with the normal. The
// tests that reject a hit are taken in an order that skips the later
// divisions, which changes none of the values compared.
enum class RayCrossing : std::uint8_t { None, Front, Back, Ambiguous };

// Most rays miss most triangles they are tested against, and the quotients
// that reject them need not be formed: for a divisor whose size lies within
// 2^-100 .. 2^100 the signs and sizes below decide the comparisons of the
// rounded quotient, and anything else (a zero, infinite or NaN operand, a
// quotient near the bound) is left to the division. Whether num / det < 0:
// opposite signs and a quotient of at least 2^-900, which does not round to
// zero.
bool divisor_in_range(double det) {
  const double size = std::fabs(det);
  return size >= 0x1p-100 && size <= 0x1p100;
}

bool surely_negative(double num, double det) {
  return divisor_in_range(det) && ((num > 0 && det < 0) || (num < 0 && det > 0)) &&
         std::fabs(num) >= std::fabs(det) * 0x1p-900;
}

// Whether num / det > 1: equal signs and |num| above |det| x (1 + 2^-50)
// rounded, so the exact quotient exceeds 1 + 2^-51 and its rounding 1.
bool surely_above_one(double num, double det) {
  return divisor_in_range(det) && ((num > 0 && det > 0) || (num < 0 && det < 0)) &&
         std::fabs(num) > std::fabs(det) * (1 + 0x1p-50);
}

RayCrossing cross_triangle(const RayTriangle& r, Point3 o, Point3 d) {
  const Point3 h = cross(d, r.e2);
  const double det = dot(r.e1, h);
  const double cosine = std::fabs(det) * r.inverse_normal_length;
  if (cosine < kParallelCosine) return RayCrossing::None;
  const Point3 s = o - r.p0;
  const double u_num = dot(s, h);
  if (surely_negative(u_num, det) || surely_above_one(u_num, det)) return RayCrossing::None;
  const double u = u_num / det;
  if (u < 0 || u > 1) return RayCrossing::None;
  const Point3 q = cross(s, r.e1);
  const double v_num = dot(d, q);
  if (surely_negative(v_num, det)) return RayCrossing::None;
  const double v = v_num / det;
  if (v < 0 || u + v > 1) return RayCrossing::None;
  const double dist = dot(r.e2, q) / det;
  if (dist <= 0) return RayCrossing::None;
  if (cosine < kGrazing || std::fmin(std::fmin(u, v), 1 - u - v) < kNearEdge) return RayCrossing::Ambiguous;
  return det < 0 ? RayCrossing::Front : RayCrossing::Back;
}

// Adds the crossings of the items [first, first + count); false when one is
// ambiguous.
bool cross_items(const OperandCache& cache, std::uint32_t first, std::uint32_t count, Point3 o, Point3 d,
                 RayCrossings& crossings) {
  for (std::uint32_t i = first; i < first + count; ++i) {
    switch (cross_triangle(cache.item_rays[i], o, d)) {
      case RayCrossing::None:
        break;
      case RayCrossing::Front:  // leaving through the front face
        crossings.count += 1;
        crossings.winding += 1;
        break;
      case RayCrossing::Back:
        crossings.count += 1;
        crossings.winding -= 1;
        break;
      case RayCrossing::Ambiguous:
        return false;
    }
  }
  return true;
}

// The root is tested on its own; from then on each ray node tests both its
// children's bounds, so a node is entered exactly when the search walk would
// enter it. The order differs, which changes neither the sums nor whether
// an ambiguous triangle is met.
template <bool kPositiveX, bool kPositiveY, bool kPositiveZ>
std::optional<RayCrossings> walk_ray(const OperandCache& cache, Point3 o, Point3 d, Point3 inverse) {
  RayCrossings crossings;
  const RaySlabs<kPositiveX, kPositiveY, kPositiveZ> slabs{o, inverse};
  const SearchNode& root = cache.search_nodes.front();
  if (slabs.misses(root.bounds)) return crossings;
  if (root.left == SearchNode::kNone) {
    if (!cross_items(cache, root.first, root.count, o, d, crossings)) return std::nullopt;
    return crossings;
  }
  std::array<std::uint32_t, 2 * kBvhMaxDepth + 4> stack;
  std::size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const RayNode& node = cache.ray_nodes[stack[--top]];
    for (std::size_t c = 0; c < 2; ++c) {
      if (slabs.misses(node.bounds[c])) continue;
      const RayChild child = node.children[c];
      if (child.count == RayChild::kInner) {
        // The node is read soon after: its two cache lines start loading now.
        __builtin_prefetch(&cache.ray_nodes[child.index]);
        __builtin_prefetch(reinterpret_cast<const char*>(&cache.ray_nodes[child.index]) + 64);
        stack[top++] = child.index;
      } else if (!cross_items(cache, child.index, child.count, o, d, crossings)) {
        return std::nullopt;
      }
    }
  }
  return crossings;
}

}  // namespace

std::optional<RayCrossings> cast_inside_ray(const OperandCache& cache, Point3 o, Point3 d) {
  if (cache.search_nodes.empty()) return RayCrossings{};
  const Point3 inverse{1 / d.x, 1 / d.y, 1 / d.z};
  switch ((inverse.x > 0 ? 4 : 0) | (inverse.y > 0 ? 2 : 0) | (inverse.z > 0 ? 1 : 0)) {
    case 0:
      return walk_ray<false, false, false>(cache, o, d, inverse);
    case 1:
      return walk_ray<false, false, true>(cache, o, d, inverse);
    case 2:
      return walk_ray<false, true, false>(cache, o, d, inverse);
    case 3:
      return walk_ray<false, true, true>(cache, o, d, inverse);
    case 4:
      return walk_ray<true, false, false>(cache, o, d, inverse);
    case 5:
      return walk_ray<true, false, true>(cache, o, d, inverse);
    case 6:
      return walk_ray<true, true, false>(cache, o, d, inverse);
    default:
      return walk_ray<true, true, true>(cache, o, d, inverse);
  }
}

bool point_inside(const OperandCache& cache, Point3 p) {
  if (outside_bounds(cache, p)) return false;
  int counted = 0, votes = 0;
  for (const Point3& direction : kRayDirections) {
    const std::optional<RayCrossings> ray = cast_inside_ray(cache, p, direction);
    if (!ray) continue;
    ++counted;
    const bool inside = cache.inside_test_mode == 0 ? (ray->count & 1) != 0 : ray->winding != 0;
    votes += inside ? 1 : 0;
    if (counted >= 3) {
      if (votes == 0) return false;
      if (votes == counted) return true;
    }
  }
  return counted > 0 && 2 * votes > counted;
}

}  // namespace tessel
