// Ear loop, pruning and the blocking rules of the ear clipper.
#include "geom2d/ear_clip.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "geom2d/diagnostics.h"

namespace tessel {
namespace {

constexpr double kMinEdgeProduct = 2.220446049250313e-16;      // 2^-52
constexpr double kMinTurnAngle = 0.0017453292519943296;         // 0.1 degree in radians
constexpr double kCosMinTurnAngle = 0.99999847691328769880;     // cos(0.1 degree)
constexpr double kConvexThreshold = 1e-20;
constexpr double kPointLikeEdge = 1e-20;

double squared_length(const Point2& v) { return dot(v, v); }
double length(const Point2& v) { return std::sqrt(dot(v, v)); }

// Signed distance of r from the line of edge a -> b (positive on its left),
// or the distance from a when the edge is point-like.
double edge_distance(const Point2& a, const Point2& b, const Point2& r) {
  const double l = length(b - a);
  if (l < kPointLikeEdge) return length(r - a);
  return cross(b - a, r - a) / l;
}

// The tip lies within `tol` of the closed segment between its neighbours.
bool is_flat_tip(const EarClipState& s, std::uint64_t p, std::uint64_t tip, std::uint64_t q) {
  const Point2 pq = s.points[q] - s.points[p];
  const double l2 = squared_length(pq);
  Point2 nearest = s.points[p];
  if (l2 > 0.0) {
    const double t = std::clamp(dot(s.points[tip] - s.points[p], pq) / l2, 0.0, 1.0);
    nearest = s.points[p] + pq * t;
  }
  return s.tol * s.tol >= squared_length(nearest - s.points[tip]);
}

bool is_convex_tip(const EarClipState& s, std::uint64_t p, std::uint64_t tip, std::uint64_t q) {
  const double x = cross(s.points[q] - s.points[p], s.points[tip] - s.points[p]);
  return s.ccw ? x < kConvexThreshold : !(x < kConvexThreshold);
}

// The blocking test of one ear (p, tip, q) against any vertex k, with what
// depends on the ear alone computed once.
class EarTest {
 public:
  EarTest(const EarClipState& s, std::uint64_t p, std::uint64_t tip, std::uint64_t q, const Box2& box)
      : p_(p), tip_(tip), q_(q), box_(box) {
    const Point2 a = s.points[p];
    const Point2 b = s.points[tip];
    const Point2 c = s.points[q];
    c_ = cross(b - a, c - a);
    sigma_ = c_ > 0.0 ? 1.0 : -1.0;
    starts_ = {a, b, c};
    edges_ = {b - a, c - b, a - c};
    for (int e = 0; e < 3; ++e) limits_[e] = -s.tol * length(edges_[e]);
  }

  bool blocked_by(const EarClipState& s, std::uint64_t k, bool allow_touching) const {
    if (k == q_ || k == p_ || k == tip_) return false;
    const Point2 pk = s.points[k];
    if (!(box_.min.x <= pk.x && pk.x <= box_.max.x && box_.min.y <= pk.y && pk.y <= box_.max.y)) return false;
    if (c_ == 0.0) return false;
    if (allow_touching) return blocked_touching(s, k);
    // k blocks when it lies in the ear grown outward by tol, boundary included.
    for (int e = 0; e < 3; ++e) {
      if (!(sigma_ * cross(edges_[e], pk - starts_[e]) >= limits_[e])) return false;
    }
    return true;
  }

 private:
  // k blocks when strictly inside, or when on the boundary with a ring
  // neighbour that enters the ear.
  bool blocked_touching(const EarClipState& s, std::uint64_t k) const {
    const Point2 pk = s.points[k];
    const PlaneTriangle t = c_ > 0.0 ? PlaneTriangle{starts_[0], starts_[1], starts_[2]}
                                 : PlaneTriangle{starts_[0], starts_[2], starts_[1]};
    std::array<bool, 3> on{};
    for (int i = 0; i < 3; ++i) {
      const double d = edge_distance(t[i], t[(i + 1) % 3], pk);
      if (d < -s.tol) return false;
      on[i] = d <= s.edge_eps;
    }
    if (!on[0] && !on[1] && !on[2]) return true;
    return neighbour_enters_ear(t, on, s.points[s.prev[k]], s.tol) ||
           neighbour_enters_ear(t, on, s.points[s.next[k]], s.tol);
  }

  std::uint64_t p_;
  std::uint64_t tip_;
  std::uint64_t q_;
  Box2 box_;
  double c_;  // cross(P[tip] - P[p], P[q] - P[p]), positive when counter-clockwise
  double sigma_;
  std::array<Point2, 3> starts_;  // edges p -> tip, tip -> q, q -> p
  std::array<Point2, 3> edges_;
  std::array<double, 3> limits_;  // -tol * edge length
};

// The first live vertex found blocking the ear, through the grid when there
// is one. Which blocker is found first does not matter, only whether one is.
std::optional<std::uint64_t> find_blocker(EarClipState& s, std::uint64_t p, std::uint64_t tip, std::uint64_t q,
                                          bool allow_touching) {
  const Point2 a = s.points[p];
  const Point2 b = s.points[tip];
  const Point2 c = s.points[q];
  const Box2 box{{std::min({a.x, b.x, c.x}) - s.tol, std::min({a.y, b.y, c.y}) - s.tol},
                 {std::max({a.x, b.x, c.x}) + s.tol, std::max({a.y, b.y, c.y}) + s.tol}};
  const EarTest ear(s, p, tip, q, box);
  if (s.grid) {
    // A blocking vertex lies in the ear's edge lines moved out by tol, cut by
    // the box grown by tol: within about sqrt(2) tol of the ear; 3 tol is ample.
    slab_grid_query_triangle(*s.grid, PlaneTriangle{a, b, c}, 3.0 * s.tol, box, s.active, s.candidates);
    for (const std::uint64_t k : s.candidates) {
      if (ear.blocked_by(s, k, allow_touching)) return k;
    }
    return std::nullopt;
  }
  std::uint64_t k = s.anchor;
  for (std::uint64_t visited = 0; visited < s.remaining; ++visited, k = s.next[k]) {
    if (ear.blocked_by(s, k, allow_touching)) return k;
  }
  return std::nullopt;
}

bool ear_is_blocked(EarClipState& s, std::uint64_t p, std::uint64_t tip, std::uint64_t q,
                    bool allow_touching) {
  if (allow_touching) return find_blocker(s, p, tip, q, true).has_value();
  std::optional<BlockerMemo>& memo = s.blockers[tip];
  if (memo && memo->p == p && memo->q == q && memo->moves == s.moves && s.active.test(memo->blocker)) {
    return true;
  }
  const std::optional<std::uint64_t> blocker = find_blocker(s, p, tip, q, false);
  if (blocker) memo = BlockerMemo{*blocker, p, q, s.moves};
  return blocker.has_value();
}

// The first-level rule: refuse tips whose turning angle is 0.1 degree or less.
bool turns_enough(const EarClipState& s, std::uint64_t p, std::uint64_t tip, std::uint64_t q) {
  const Point2 a = s.points[tip] - s.points[p];
  const Point2 b = s.points[q] - s.points[tip];
  const double l = length(a) * length(b);
  if (l < kMinEdgeProduct) return false;
  const double c = std::clamp(dot(a, b) / l, -1.0, 1.0);
  // acos falls steeply here (its slope is about -573), so away from the
  // threshold the cosine alone decides; acos runs only near it.
  if (c < kCosMinTurnAngle - 1e-12) return true;
  if (c > kCosMinTurnAngle + 1e-12) return false;
  return std::acos(c) > kMinTurnAngle;
}

// The live vertices at exactly position u, in the order the pruning rule
// fixes: ring order from the anchor without a grid, ascending with one.
std::vector<std::uint64_t> vertices_at(EarClipState& s, const Point2& u) {
  std::vector<std::uint64_t> found;
  if (s.grid) {
    std::vector<std::uint64_t> candidates;
    slab_grid_query(*s.grid, Box2{u, u}, s.active, candidates);
    for (const std::uint64_t k : candidates) {
      if (s.points[k] == u) found.push_back(k);
    }
    return found;
  }
  std::uint64_t k = s.anchor;
  for (std::uint64_t visited = 0; visited < s.remaining; ++visited, k = s.next[k]) {
    if (s.points[k] == u) found.push_back(k);
  }
  return found;
}

}  // namespace

OutlineTolerances outline_tolerances(const Box2& box) {
  const double d = box.diagonal();
  return {scaled_tolerance(1e-7, d, 1e-15), scaled_tolerance(1e-6, d, 1e-15),
          scaled_tolerance(1e-13, box.corner_magnitude(), 1e-15)};
}

EarClipState make_ear_clip_state(std::span<const Point2> outline, std::optional<VertexSlabGrid> grid) {
  const std::uint64_t n = outline.size();
  const OutlineTolerances tolerances = outline_tolerances(bounding_box(outline));
  EarClipState s{std::vector<Point2>(outline.begin(), outline.end()),
                 {},
                 std::vector<std::uint64_t>(n),
                 std::vector<std::uint64_t>(n),
                 Bitset(n),
                 {},
                 std::move(grid),
                 tolerances.tol,
                 tolerances.merge_tol,
                 tolerances.edge_eps,
                 0,
                 n,
                 polygon_area_2d(outline) > 0.0,
                 std::vector<std::optional<BlockerMemo>>(n),
                 0,
                 {}};
  for (std::uint64_t i = 0; i < n; ++i) {
    s.prev[i] = (i + n - 1) % n;
    s.next[i] = (i + 1) % n;
    s.active.set(i);
  }
  return s;
}

void unlink_vertex(EarClipState& s, std::uint64_t v) {
  const std::uint64_t a = s.prev[v];
  const std::uint64_t b = s.next[v];
  s.next[a] = b;
  s.prev[b] = a;
  if (s.anchor == v) s.anchor = b;
  s.active.reset(v);
  --s.remaining;
}

bool prune_degenerate_vertices(EarClipState& s, std::uint64_t start) {
  const std::uint64_t at_entry = s.remaining;
  std::vector<std::uint64_t>& stack = s.prune_stack;
  stack.assign(1, start);
  const double merge2 = s.merge_tol * s.merge_tol;
  while (s.remaining > 2 && !stack.empty()) {
    const std::uint64_t h = stack.back();
    stack.pop_back();
    if (!s.active.test(h)) continue;
    const std::uint64_t p = s.prev[h];
    const std::uint64_t q = s.next[h];
    const Point2 ph = s.points[h];
    const Point2 pp = s.points[p];
    const Point2 pq = s.points[q];

    bool remove = false;
    if (merge2 >= squared_length(ph - pp)) {
      if (!(ph == pp)) {
        // Near but not equal: every live copy of this position moves onto the
        // predecessor first, and the neighbours of the other copies are
        // examined again.
        for (const std::uint64_t k : vertices_at(s, ph)) {
          s.points[k] = pp;
          ++s.moves;
          if (s.grid) slab_grid_insert(*s.grid, k, pp.x, pp.y);
          if (k != h) {
            stack.push_back(s.prev[k]);
            stack.push_back(k);
            stack.push_back(s.next[k]);
          }
        }
      }
      remove = true;
    } else if (merge2 >= squared_length(pq - pp)) {
      remove = true;
    } else {
      const Point2 base = pq - pp;
      const double t = dot(ph - pp, base) / squared_length(base);
      if (t < 0.0 || t > 1.0) {
        const double shortest = std::min({length(ph - pp), length(pq - ph), length(base)});
        remove = shortest * s.tol >= std::fabs(cross(ph - pp, base));
      }
    }
    if (remove) {
      stack.push_back(p);
      stack.push_back(q);
      unlink_vertex(s, h);
    }
  }
  return s.remaining < at_entry;
}

bool vertex_blocks_ear(const EarClipState& s, std::uint64_t p, std::uint64_t tip, std::uint64_t q,
                       const Box2& box, std::uint64_t k, bool allow_touching) {
  return EarTest(s, p, tip, q, box).blocked_by(s, k, allow_touching);
}

bool neighbour_enters_ear(const PlaneTriangle& t, const std::array<bool, 3>& on, Point2 r, double tol) {
  for (int i = 0; i < 3; ++i) {
    if (on[i] && !(edge_distance(t[i], t[(i + 1) % 3], r) > tol)) return false;
  }
  return true;
}

bool try_clip_ear(EarClipState& s, bool skip_angle_check, bool allow_touching) {
  if (s.remaining < 3) return false;
  bool changed = false;
  std::uint64_t examined = 0;
  std::uint64_t tip = s.next[s.anchor];
  for (;;) {
    const std::uint64_t p = s.prev[tip];
    const std::uint64_t q = s.next[tip];
    if (is_flat_tip(s, p, tip, q)) {
      // A flat tip is dropped without counting as examined.
      unlink_vertex(s, tip);
      if (prune_degenerate_vertices(s, p) || prune_degenerate_vertices(s, q)) return true;
      changed = true;
    } else {
      // The angle rule is tested before the (costlier) blocking search; both
      // must pass, so the order does not change which ear is clipped.
      if (is_convex_tip(s, p, tip, q) && (skip_angle_check || turns_enough(s, p, tip, q)) &&
          !ear_is_blocked(s, p, tip, q, allow_touching)) {
        s.triangles.insert(s.triangles.end(), {p, tip, q});
        unlink_vertex(s, tip);
        prune_degenerate_vertices(s, p);
        prune_degenerate_vertices(s, q);
        return true;
      }
      ++examined;
    }
    if (examined >= s.remaining || s.remaining <= 2) return changed;
    tip = q;
  }
}

std::optional<std::vector<std::uint64_t>> clip_ears(EarClipState state) {
  const std::uint64_t n = state.points.size();
  for (std::uint64_t i = 0; i < n; ++i) prune_degenerate_vertices(state, i);
  while (state.remaining > 2) {
    if (try_clip_ear(state, false, false) || try_clip_ear(state, true, false) ||
        try_clip_ear(state, true, true)) {
      continue;
    }
    write_diagnostic_line("triangulatePolygon: no ear clipping found for a " + std::to_string(n) +
                          "-vertex outline");
    return std::nullopt;
  }
  return std::move(state.triangles);
}

}  // namespace tessel
