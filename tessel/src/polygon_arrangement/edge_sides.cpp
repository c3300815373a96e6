// Probe rays and the boundary lists of the predicates.
#include "polygon_arrangement/edge_sides.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace tessel {

namespace {

// The ray's frame: it leaves `origin` along `dir`; `normal` is dir turned a
// quarter turn clockwise, so side values along it tell which side of the
// ray's line a point is on.
struct ProbeRay {
  Point2 origin;
  Point2 normal;
  Point2 dir;
};

// The flags on the ray side of sub-edge k, or nothing when the ray passes
// within the tolerance of a crossing.
std::optional<std::vector<std::uint64_t>> probe_flags(const OddSubEdges& odd, std::span<const Point2> points,
                                                      std::uint64_t k, const ProbeRay& ray, double t) {
  std::vector<std::uint64_t> flags(odd.words_per_edge, 0);
  for (std::uint64_t m = 0; m < odd.edges.size(); ++m) {
    // The ray starts on sub-edge k itself, whose own parity classify_edge_sides applies
    // afterwards.
    if (m == k) continue;
    const Point2 c = points[odd.edges[m].low];
    const Point2 e = points[odd.edges[m].high];
    const double hc = dot(c - ray.origin, ray.normal);
    const double he = dot(e - ray.origin, ray.normal);
    // A point exactly on the ray's line counts as the non-negative side, so a chain passing
    // through such a vertex is counted once. It also ensures hc and he differ, which the division
    // needs.
    if ((hc < 0) == (he < 0)) continue;
    // The fraction from c to e where the line is met: hc = -1 and he = 3 give 0.25.
    const double lambda = hc / (hc - he);
    const Point2 x = c + (e - c) * lambda;
    const double along = dot(x - ray.origin, ray.dir);
    if (along <= -t) continue;
    // Too close to the origin to tell which side the crossing is on, so the whole probe is given
    // up.
    if (along <= t) return std::nullopt;
    const std::span<const std::uint64_t> parity = odd.parity_of(m);
    // Starting from all zero, each crossing toggles the groups that use that sub-edge an odd
    // number of times.
    for (std::uint64_t w = 0; w < flags.size(); ++w) flags[w] ^= parity[w];
  }
  return flags;
}

void unpack_flags(std::span<const std::uint64_t> words, std::span<bool> out) {
  for (std::uint64_t g = 0; g < out.size(); ++g) out[g] = (words[g / 64] >> (g % 64)) & 1;
}

}  // namespace

EdgeSides classify_edge_sides(const OddSubEdges& odd, std::span<const Point2> points, double tolerance,
                              std::uint64_t group_count, std::span<const RegionPredicate> predicates) {
  EdgeSides sides;
  sides.boundaries.resize(predicates.size());

  std::array<double, EDGE_PROBES.size()> cosines{};
  std::array<double, EDGE_PROBES.size()> sines{};
  for (std::size_t i = 0; i < EDGE_PROBES.size(); ++i) {
    cosines[i] = std::cos(EDGE_PROBES[i].angle);
    sines[i] = std::sin(EDGE_PROBES[i].angle);
  }

  // Plain bool arrays, because std::vector<bool> packs bits and cannot back a span<bool>.
  const auto ray_flags = std::make_unique<bool[]>(std::max<std::uint64_t>(group_count, 1));
  const auto other_flags = std::make_unique<bool[]>(std::max<std::uint64_t>(group_count, 1));
  const std::span<bool> ray_side(ray_flags.get(), group_count);
  const std::span<bool> other_side(other_flags.get(), group_count);

  for (std::uint64_t k = 0; k < odd.edges.size(); ++k) {
    const Point2 a = points[odd.edges[k].low];
    const Point2 b = points[odd.edges[k].high];
    const Point2 d = b - a;
    const double length = std::hypot(d.x, d.y);
    // A sub-edge without length has no sides; it joins neither a boundary nor the unresolved list.
    if (!(length > 0)) continue;
    const Point2 u{d.x / length, d.y / length};

    std::optional<std::vector<std::uint64_t>> flags;
    Point2 r{};
    // The first probe that gives an answer is used; later ones serve only when earlier rays pass
    // too near a crossing.
    for (std::size_t i = 0; i < EDGE_PROBES.size() && !flags; ++i) {
      // r is the sub-edge direction turned by the probe angle, and the ray runs a quarter turn
      // anticlockwise from it. For u = (1, 0) and angle 0 the ray heads along (0, 1), to the left.
      r = Point2{cosines[i] * u.x - sines[i] * u.y, sines[i] * u.x + cosines[i] * u.y};
      const ProbeRay ray{a + d * EDGE_PROBES[i].position, r, Point2{-r.y, r.x}};
      flags = probe_flags(odd, points, k, ray, tolerance);
    }
    if (!flags) {
      sides.unresolved.push_back(odd.edges[k]);
      continue;
    }

    std::vector<std::uint64_t> other = *flags;
    const std::span<const std::uint64_t> own = odd.parity_of(k);
    // Stepping over sub-edge k flips exactly the groups in its own parity.
    for (std::uint64_t w = 0; w < other.size(); ++w) other[w] ^= own[w];
    unpack_flags(*flags, ray_side);
    unpack_flags(other, other_side);
    // Positive while the probe angle is under a quarter turn, as each angle in EDGE_PROBES is.
    const bool ray_is_left = dot(d, r) > 0;
    const std::span<const bool> left_flags = ray_is_left ? ray_side : other_side;
    const std::span<const bool> right_flags = ray_is_left ? other_side : ray_side;

    for (std::uint64_t i = 0; i < predicates.size(); ++i) {
      const bool left = predicates[i](left_flags);
      const bool right = predicates[i](right_flags);
      // With the same answer on both sides, the sub-edge does not bound this region.
      if (left == right) continue;
      const SubEdge& s = odd.edges[k];
      // Reversing the edge when the region is on the right keeps the region on the left of every
      // boundary edge.
      sides.boundaries[i].push_back(left ? DirectedEdge{s.low, s.high} : DirectedEdge{s.high, s.low});
    }
  }
  return sides;
}

}  // namespace tessel
