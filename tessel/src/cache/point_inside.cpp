// The point-in-solid test of an operand cache. Up to nine rays along fixed
// directions are cast through the hierarchy; a ray that grazes a face
// (|cos| < 0.02) or hits within 1e-4 barycentric weight of an edge or corner
// is ambiguous and is skipped. Each counted ray votes inside on an odd
// crossing count (or a nonzero winding in the winding mode); three counted
// rays that agree decide at once, else the majority of the counted rays
// does, a tie and no counted ray at all answering outside.
//
// For a closed operand (OperandCache::closed) every ray from a point off its
// surface has the same parity and winding, so the order of the rays only
// matters where a point lies within rounding of the surface, where either
// answer is as good: its rays are tried in the order in which they leave
// the operand's bounds, the shortest walks first. An operand that is not
// closed keeps the fixed order.
//
// A ray's answer is a function of the set of triangles it hits, since one
// ambiguous hit discards it whatever the order of the tests: so it does not
// depend on the shape of the hierarchy nor on the order of the walk. The
// walk here visits the nodes whose boxes the half-line meets, with the slab
// test of the hierarchy's own ray walk, depth first over the ray layout,
// and tests a leaf's triangles two at a time, each behind its screening box
// (cache/operand_cache.h), which no ray that crosses the triangle misses.
#include <algorithm>
#include <array>
#include <cmath>

#include "cache/operand_cache.h"
#include "predicates/double2.h"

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

using lanes::Double2;
using lanes::Mask2;
using lanes::splat;

// The slab test of the hierarchy's ray walk: whether the half-line misses
// the box. Per axis the walk takes t1 = (min - o) x inv and t2 = (max - o) x
// inv, the smaller as entry and the larger as exit. No direction component
// is 0 and o is finite, so neither is NaN, and the entry is t1 exactly when
// inv > 0 (rounding is monotonic): picking the entry and exit planes by the
// signs of inv gives the same values as the walk's NaN-skipping minimum and
// maximum. The signs are template arguments, fixed once per ray, so that
// the test per box runs without branches on them. A ray node's two
// children are tested at once, lane by lane.
template <bool kPositiveX, bool kPositiveY, bool kPositiveZ>
struct RaySlabs {
  Point3 origin;
  Point3 inverse;
  Double2 origin_x = splat(origin.x), origin_y = splat(origin.y), origin_z = splat(origin.z);
  Double2 inverse_x = splat(inverse.x), inverse_y = splat(inverse.y), inverse_z = splat(inverse.z);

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

  // Bit c set when the half-line misses box c of a ray node's children or
  // of a pair's screening boxes.
  template <typename Boxes>
  int misses_lanes(const Boxes& boxes) const {
    using lanes::load;
    const Double2 low_x = load(boxes.low[0]), high_x = load(boxes.high[0]);
    const Double2 low_y = load(boxes.low[1]), high_y = load(boxes.high[1]);
    const Double2 low_z = load(boxes.low[2]), high_z = load(boxes.high[2]);
    const Double2 xn = ((kPositiveX ? low_x : high_x) - origin_x) * inverse_x;
    const Double2 xf = ((kPositiveX ? high_x : low_x) - origin_x) * inverse_x;
    const Double2 yn = ((kPositiveY ? low_y : high_y) - origin_y) * inverse_y;
    const Double2 yf = ((kPositiveY ? high_y : low_y) - origin_y) * inverse_y;
    const Double2 zn = ((kPositiveZ ? low_z : high_z) - origin_z) * inverse_z;
    const Double2 zf = ((kPositiveZ ? high_z : low_z) - origin_z) * inverse_z;
    const Double2 near = lanes::max_of(lanes::max_of(xn, yn), zn);
    const Double2 far = lanes::min_of(lanes::min_of(xf, yf), zf);
    return lanes::bits((far < splat(0)) | (near > far));
  }
};

// One ray against two triangles at once (Moller-Trumbore): u = (s.h) /
// det, v = (d.q) / det and dist = (e2.q) / det with h = d x e2, det = e1.h,
// s = o - P0, q = s x e1; |det| / |n| is the cosine with the normal. A
// triangle is crossed unless the cosine lies below 1e-12, u < 0, u > 1,
// v < 0, u + v > 1 or dist <= 0; a crossing is ambiguous when the cosine
// lies below 0.02 or min(u, v, 1 - u - v) below 1e-4, else it leaves
// through the front (det < 0) or the back.
//
// Most rays miss most triangles they are tested against, and the quotients
// that reject them need not be formed: for a divisor of size 2^-100 or more
// the signs and sizes below decide the comparisons of the rounded quotient,
// and anything else (a zero, tiny or NaN divisor, a quotient near the
// bound) is left to the division. Whether num / det < 0: opposite signs and
// a quotient of at least 2^-900, which does not round to zero; whether
// num / det > 1: equal signs and |num| above |det| x (1 + 2^-50) rounded, so
// that the exact quotient exceeds 1 + 2^-51 and its rounding 1 (a bound
// that overflows rejects nothing). A pair whose two lanes are both rejected
// so skips the rest; the quotients are formed for the pairs with a lane
// left, and decide their lanes as written, which these tests only
// anticipate.
//
// The ray's origin and direction in both lanes.
struct RayLanes {
  Double2 origin_x, origin_y, origin_z;
  Double2 direction_x, direction_y, direction_z;
};

// What a pair of items came to: its crossings added, or an ambiguous
// crossing met. The lanes set in outside (past the leaf's items, or
// screened out) count as rejected.
enum class PairOutcome : std::uint8_t { Counted, Ambiguous };

inline __attribute__((always_inline)) PairOutcome cross_pair(const RayTrianglePair& r, const RayLanes& ray,
                                                              Mask2 outside, RayCrossings& crossings) {
  using lanes::load;
  const Double2 zero = splat(0), one = splat(1);
  const Double2 e1x = load(r.e1[0]), e1y = load(r.e1[1]), e1z = load(r.e1[2]);
  const Double2 e2x = load(r.e2[0]), e2y = load(r.e2[1]), e2z = load(r.e2[2]);
  const Double2 dx = ray.direction_x, dy = ray.direction_y, dz = ray.direction_z;
  // h = d x e2, det = e1.h
  const Double2 hx = dy * e2z - dz * e2y;
  const Double2 hy = dz * e2x - dx * e2z;
  const Double2 hz = dx * e2y - dy * e2x;
  const Double2 det = e1x * hx + e1y * hy + e1z * hz;
  const Double2 det_size = lanes::absolute(det);
  const Double2 cosine = det_size * load(r.inverse_normal_length);
  Mask2 rejected = outside | (cosine < splat(kParallelCosine));
  // With the numerator's sign flipped where det is negative, the quotient's
  // sign is the flipped numerator's. A divisor of 2^-100 or more keeps the
  // bounds below normal numbers; a bound that overflows rejects nothing.
  const Mask2 det_in_range = det_size >= splat(0x1p-100);
  const Double2 least_below = lanes::negate(det_size * splat(0x1p-900));
  const Double2 above_one = det_size * splat(1 + 0x1p-50);
  const auto surely_negative = [&](Double2 num) { return det_in_range & (lanes::sign_of(num, det) <= least_below); };
  const auto surely_above_one = [&](Double2 num) { return det_in_range & (lanes::sign_of(num, det) > above_one); };
  const Double2 sx = ray.origin_x - load(r.p0[0]);
  const Double2 sy = ray.origin_y - load(r.p0[1]);
  const Double2 sz = ray.origin_z - load(r.p0[2]);
  const Double2 u_num = sx * hx + sy * hy + sz * hz;
  rejected = rejected | surely_negative(u_num) | surely_above_one(u_num);
  if (lanes::bits(rejected) == 3) return PairOutcome::Counted;
  // q = s x e1
  const Double2 qx = sy * e1z - sz * e1y;
  const Double2 qy = sz * e1x - sx * e1z;
  const Double2 qz = sx * e1y - sy * e1x;
  const Double2 v_num = dx * qx + dy * qy + dz * qz;
  rejected = rejected | surely_negative(v_num);
  if (lanes::bits(rejected) == 3) return PairOutcome::Counted;
  const Double2 u = u_num / det;
  const Double2 v = v_num / det;
  const Double2 dist = (e2x * qx + e2y * qy + e2z * qz) / det;
  const Mask2 missed = rejected | (u < zero) | (u > one) | (v < zero) | (u + v > one) | (dist <= zero);
  const Double2 nearest_edge = lanes::fmin_of(lanes::fmin_of(u, v), (one - u) - v);
  const Mask2 ambiguous = lanes::and_not((cosine < splat(kGrazing)) | (nearest_edge < splat(kNearEdge)), missed);
  if (lanes::bits(ambiguous) != 0) return PairOutcome::Ambiguous;
  const int crossed = lanes::bits(missed) ^ 3;
  const int front = lanes::bits(det < zero);
  for (int lane = 0; lane < 2; ++lane) {
    if ((crossed >> lane & 1) == 0) continue;
    crossings.count += 1;
    crossings.winding += (front >> lane & 1) != 0 ? 1 : -1;  // leaving through the front face, or the back
  }
  return PairOutcome::Counted;
}

// Adds the crossings of the items [first, first + count); false when one is
// ambiguous. A triangle whose screening box the ray misses is not crossed.
template <typename Slabs>
bool cross_items(const OperandCache& cache, std::uint32_t first, std::uint32_t count, const Slabs& slabs,
                 const RayLanes& ray, RayCrossings& crossings) {
  const std::uint32_t end = first + count;
  for (std::uint32_t k = first / 2; 2 * k < end; ++k) {
    const RayTrianglePair& pair = cache.item_ray_pairs[k];
    // Only an odd first item or an odd end leaves a lane of another leaf.
    const int outside = (2 * k < first ? 1 : 0) | (2 * k + 1 >= end ? 2 : 0) | slabs.misses_lanes(pair);
    if (outside == 3) continue;
    if (cross_pair(pair, ray, lanes::mask_of(outside), crossings) == PairOutcome::Ambiguous) return false;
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
  const RayLanes ray{splat(o.x), splat(o.y), splat(o.z), splat(d.x), splat(d.y), splat(d.z)};
  const SearchNode& root = cache.search_nodes.front();
  if (slabs.misses(root.bounds)) return crossings;
  if (root.left == SearchNode::kNone) {
    if (!cross_items(cache, root.first, root.count, slabs, ray, crossings)) return std::nullopt;
    return crossings;
  }
  std::array<std::uint32_t, 2 * kBvhMaxDepth + 4> stack;
  std::size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const RayNode& node = cache.ray_nodes[stack[--top]];
    const int missed = slabs.misses_lanes(node);
    for (std::size_t c = 0; c < 2; ++c) {
      if ((missed >> c & 1) != 0) continue;
      const RayChild child = node.children[c];
      if (child.count == RayChild::kInner) {
        // The node is read soon after: its two cache lines start loading now.
        __builtin_prefetch(&cache.ray_nodes[child.index]);
        __builtin_prefetch(reinterpret_cast<const char*>(&cache.ray_nodes[child.index]) + 64);
        stack[top++] = child.index;
      } else if (!cross_items(cache, child.index, child.count, slabs, ray, crossings)) {
        return std::nullopt;
      }
    }
  }
  return crossings;
}

// The directions for a closed operand, ordered by the distance at which the
// ray from p leaves the bounds, nearest first, ties in the fixed order: the
// rays that leave soonest meet the fewest nodes and triangles (a shallow ray
// along a plate's face reads every hole on its way out).
void order_by_exit(const Aabb& b, Point3 p, std::array<std::uint8_t, 9>& order) {
  std::array<double, 9> exit;
  for (std::size_t i = 0; i < 9; ++i) {
    const Point3 d = kRayDirections[i];
    exit[i] = std::min({((d.x > 0 ? b.max.x : b.min.x) - p.x) / d.x, ((d.y > 0 ? b.max.y : b.min.y) - p.y) / d.y,
                        ((d.z > 0 ? b.max.z : b.min.z) - p.z) / d.z});
  }
  // Insertion sort, stable: a later direction moves only ahead of farther ones.
  for (std::size_t i = 1; i < 9; ++i) {
    const std::uint8_t moving = order[i];
    std::size_t j = i;
    for (; j > 0 && exit[order[j - 1]] > exit[moving]; --j) order[j] = order[j - 1];
    order[j] = moving;
  }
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
  std::array<std::uint8_t, 9> order{0, 1, 2, 3, 4, 5, 6, 7, 8};
  if (cache.closed) order_by_exit(cache.triangle_bounds, p, order);
  int counted = 0, votes = 0;
  for (const std::uint8_t index : order) {
    const std::optional<RayCrossings> ray = cast_inside_ray(cache, p, kRayDirections[index]);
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
