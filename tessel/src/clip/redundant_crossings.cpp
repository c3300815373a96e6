// The crossings are found by sorting the triangles' corners by position: the
// cuts give each crossing to every piece around it as the same bits. Around
// a candidate X the triangles (X, a, b) are sectors from ray a to ray b,
// sorted by a pseudo-angle of their first ray; they fill all around X when
// each sector's last ray is the next one's first, and a straight half when
// exactly one pair of them is opposite instead. Positions are taken in the
// outline's plane with one axis dropped, and the tests use only correctly
// rounded operations (the same bits natively and in WebAssembly). A pass
// removes the crossings whose triangles are all untouched in it; passes
// repeat while any crossing goes. The sorted corners are kept from pass to
// pass, and a pass after the first visits only the positions where the one
// before removed or made a triangle: at any other position it would find
// the same triangles in the same order and leave them again.
#include "clip/redundant_crossings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>

#include "predicates/triangle.h"
#include "seeded_hash.h"

namespace tessel {
namespace {

constexpr int kCrossingPasses = 8;
// Two directions from a crossing lie on one line when the sine of their angle
// is at most this; so does a crossing with an outline edge.
constexpr double kCrossingRaySine = 1e-10;
// Every fill triangle's sine at its fan corner, and every removed triangle's
// at the crossing, exceeds this.
constexpr double kCrossingFillSine = 1e-9;
// Rim corners closer than this times the hole's size are one point computed
// twice (the weld joins them): the rim keeps the first.
constexpr double kCrossingTwinDistance = 1e-12;

// The outline's plane by its normal's dominant-axis projection, mirrored
// when that turns the outline clockwise, so that counter-clockwise turns
// stay counter-clockwise.
struct CrossingFrame {
  DroppedAxis dropped;
  bool mirrored;
};

Point2 in_frame(const CrossingFrame& frame, Point3 p) {
  const Point2 q = project(p, frame.dropped);
  return frame.mirrored ? Point2{q.y, q.x} : q;
}

std::optional<CrossingFrame> crossing_frame(std::span<const Corner> outline) {
  if (outline.size() < 3) return std::nullopt;
  Point3 n{};
  const Point3 o = outline[0].position;
  for (std::size_t j = 1; j + 1 < outline.size(); ++j) {
    n = n + cross(outline[j].position - o, outline[j + 1].position - o);
  }
  CrossingFrame frame{dominant_axis(n), false};
  double turn = 0;
  const Point2 o2 = in_frame(frame, o);
  for (std::size_t j = 1; j + 1 < outline.size(); ++j) {
    turn += cross(in_frame(frame, outline[j].position) - o2, in_frame(frame, outline[j + 1].position) - o2);
  }
  if (!(turn != 0)) return std::nullopt;
  frame.mirrored = turn < 0;
  return frame;
}

// Increases with the counter-clockwise angle from +x, over [0, 4).
double pseudo_angle(Point2 d) {
  const double sum = std::fabs(d.x) + std::fabs(d.y);
  if (!(sum > 0)) return 0;
  const double t = d.y / sum;
  if (d.x < 0) return 2 - t;
  return d.y >= 0 ? t : 4 + t;
}

// The sine of the angle from u to v, 0 for a zero vector.
double turn_sine(Point2 u, Point2 v) {
  const double scale = length_2d(u) * length_2d(v);
  return scale > 0 ? cross(u, v) / scale : 0;
}

bool on_one_line(Point2 u, Point2 v) { return std::fabs(turn_sine(u, v)) <= kCrossingRaySine; }

bool position_less(Point3 a, Point3 b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}

bool same_position(Point3 a, Point3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Whether the point lies on an outline edge, or is an outline corner.
bool on_outline(const CrossingFrame& frame, std::span<const Corner> outline, Point2 x) {
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point2 p = in_frame(frame, outline[i].position);
    const Point2 q = in_frame(frame, outline[(i + 1) % outline.size()].position);
    if (on_one_line(q - p, x - p)) return true;
  }
  return false;
}

// Puts in rim the rim of the hole that removing the crossing at x leaves,
// counter-clockwise; false when its triangles do not fill all or a straight
// half around it (or the straight half lies on the outline).
bool hole_rim(const CrossingFrame& frame, std::span<const Corner> outline, std::vector<CrossingSector>& sectors,
              Point2 x, std::vector<Corner>& rim) {
  const std::size_t m = sectors.size();
  if (m < 2) return false;
  for (const CrossingSector& s : sectors) {
    if (!(turn_sine(s.da, s.db) > kCrossingFillSine)) return false;
  }
  // A total order, so that every standard library sorts alike.
  std::sort(sectors.begin(), sectors.end(), [](const CrossingSector& u, const CrossingSector& v) {
    return u.angle != v.angle ? u.angle < v.angle : u.order < v.order;
  });
  std::optional<std::size_t> gap;
  for (std::size_t k = 0; k < m; ++k) {
    const Point2 end = sectors[k].db, next = sectors[(k + 1) % m].da;
    if (!on_one_line(end, next)) return false;
    if (dot(end, next) > 0) continue;
    if (gap) return false;
    gap = k;
  }
  if (gap && on_outline(frame, outline, x)) return false;
  double size = 0;
  for (const CrossingSector& s : sectors) size = std::max({size, length_2d(s.da), length_2d(s.db)});
  const double twin = kCrossingTwinDistance * size;
  const auto twins = [&frame, twin](const Corner& u, const Corner& v) {
    return length_2d(in_frame(frame, u.position) - in_frame(frame, v.position)) <= twin;
  };
  const std::size_t first = gap ? (*gap + 1) % m : 0;
  rim.clear();
  for (std::size_t j = 0; j < m; ++j) {
    const CrossingSector& s = sectors[(first + j) % m];
    if (rim.empty() || !twins(rim.back(), s.a)) rim.push_back(s.a);
    if (!twins(rim.back(), s.b)) rim.push_back(s.b);
  }
  if (!gap && rim.size() > 1 && twins(rim.back(), rim.front())) rim.pop_back();
  return rim.size() >= 3;
}

// The rim corner from which a fan fills the rim with the largest least sine
// at the fan corner, when that sine exceeds kCrossingFillSine and no fill
// triangle is degenerate; p holds the rim's points in the frame.
std::optional<std::size_t> fan_corner(const CrossingFrame& frame, const std::vector<Corner>& rim,
                                      std::vector<Point2>& p) {
  const std::size_t n = rim.size();
  p.resize(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = in_frame(frame, rim[i].position);
  std::optional<std::size_t> best;
  double best_sine = kCrossingFillSine;
  for (std::size_t i = 0; i < n; ++i) {
    double least = 1;
    for (std::size_t j = 1; j + 1 < n && least > best_sine; ++j) {
      const Point2 u = p[(i + j) % n] - p[i], v = p[(i + j + 1) % n] - p[i];
      least = std::min(least, turn_sine(u, v));
      // A degenerate fill triangle sets the least sine to 0; a corner whose
      // least sine is already at most the best one's is passed over anyway.
      if (least > best_sine &&
          is_degenerate_triangle(rim[i].position, rim[(i + j) % n].position, rim[(i + j + 1) % n].position)) {
        least = 0;
      }
    }
    if (least > best_sine) {
      best_sine = least;
      best = i;
    }
  }
  return best;
}


// The sort order of the corners: by position, then triangle and slot, a
// total order, so that every standard library sorts alike.
bool corner_less(const CrossingCorner& u, const CrossingCorner& v) {
  if (!same_position(u.position, v.position)) return position_less(u.position, v.position);
  return u.triangle != v.triangle ? u.triangle < v.triangle : u.slot < v.slot;
}

// The bits of a coordinate with -0 taken as 0, the equality of same_position.
std::uint64_t coordinate_bits(double v) { return std::bit_cast<std::uint64_t>(v + 0.0); }

// Sorts corners[from, end), appended in triangle and slot order, into the
// order of corner_less. Only the distinct positions are sorted (a crossing
// is the corner of about six triangles): each is found once through a table
// by its bits, the distinct positions are put in position order, and each
// corner goes to its position's place in appended order, which is the
// triangle and slot order the total order asks for within one position.
void sort_appended_corners(CrossingScratch& s, std::size_t from) {
  std::vector<CrossingCorner>& corners = s.corners;
  const std::size_t n = corners.size() - from;
  std::size_t size = 16;
  while (size < 2 * n) size *= 2;
  const std::size_t mask = size - 1;
  s.position_table.assign(size, 0);
  s.position_of.resize(n);
  s.position_first.clear();
  s.position_count.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const Point3 p = corners[from + i].position;
    std::size_t h = SeededHash::mix(coordinate_bits(p.x) ^
                                    SeededHash::mix(coordinate_bits(p.y) ^ SeededHash::mix(coordinate_bits(p.z)))) &
                    mask;
    while (true) {
      const std::uint32_t entry = s.position_table[h];
      if (entry == 0) {
        s.position_first.push_back(static_cast<std::uint32_t>(from + i));
        s.position_count.push_back(0);
        s.position_table[h] = static_cast<std::uint32_t>(s.position_first.size());
        s.position_of[i] = static_cast<std::uint32_t>(s.position_first.size() - 1);
        break;
      }
      if (same_position(corners[s.position_first[entry - 1]].position, p)) {
        s.position_of[i] = entry - 1;
        break;
      }
      h = (h + 1) & mask;
    }
    ++s.position_count[s.position_of[i]];
  }
  const std::size_t distinct = s.position_first.size();
  s.position_order.resize(distinct);
  for (std::uint32_t k = 0; k < distinct; ++k) s.position_order[k] = {corners[s.position_first[k]].position, k};
  // Distinct positions differ, so position order alone is total.
  std::sort(s.position_order.begin(), s.position_order.end(),
            [](const CrossingPosition& u, const CrossingPosition& v) { return position_less(u.position, v.position); });
  // position_first now holds each position's next place in the sorted range.
  std::uint32_t place = 0;
  for (const CrossingPosition& k : s.position_order) {
    s.position_first[k.index] = place;
    place += s.position_count[k.index];
  }
  s.sorted.resize(n);
  for (std::size_t i = 0; i < n; ++i) s.sorted[s.position_first[s.position_of[i]]++] = corners[from + i];
  std::copy(s.sorted.begin(), s.sorted.end(), corners.begin() + static_cast<std::ptrdiff_t>(from));
}

// Merges the sorted live corners before from with the sorted corners from
// from on, dropping the corners of dead triangles: the list a new sort of
// the live triangles' corners would give.
void merge_live_corners(CrossingScratch& s, std::size_t from) {
  const std::vector<CrossingCorner>& corners = s.corners;
  const std::vector<std::uint8_t>& dead = s.dead;
  s.sorted.clear();
  std::size_t i = 0, j = from;
  while (true) {
    while (i < from && dead[corners[i].triangle]) ++i;
    if (i == from) {
      s.sorted.insert(s.sorted.end(), corners.begin() + static_cast<std::ptrdiff_t>(j), corners.end());
      break;
    }
    if (j == corners.size()) {
      for (; i < from; ++i) {
        if (!dead[corners[i].triangle]) s.sorted.push_back(corners[i]);
      }
      break;
    }
    s.sorted.push_back(corner_less(corners[j], corners[i]) ? corners[j++] : corners[i++]);
  }
  s.corners.swap(s.sorted);
}

// Appends the corners of out[i], a triangle of the fragment starting at
// out[start].
void append_corners(const std::vector<Fragment>& out, std::size_t start, std::size_t i,
                    std::vector<CrossingCorner>& corners) {
  for (std::uint16_t k = 0; k < 3; ++k) {
    corners.push_back({out[i].corners[k].position, static_cast<std::uint32_t>(i - start), k, 1});
  }
}

}  // namespace

void remove_redundant_crossings(std::span<const Corner> outline, std::vector<Fragment>& out, std::size_t start,
                                CrossingScratch& scratch) {
  if (out.size() < start + 2) return;
  const std::optional<CrossingFrame> frame = crossing_frame(outline);
  if (!frame) return;
  // Positions are sorted, which needs them finite.
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i].corners.size() != 3) return;
    for (const Corner& c : out[i].corners) {
      if (!std::isfinite(c.position.x) || !std::isfinite(c.position.y) || !std::isfinite(c.position.z)) return;
    }
  }
  std::vector<std::uint8_t>& dead = scratch.dead;
  std::vector<CrossingCorner>& corners = scratch.corners;
  std::vector<CrossingSector>& sectors = scratch.sectors;
  dead.assign(out.size() - start, 0);
  corners.clear();
  for (std::size_t i = start; i < out.size(); ++i) append_corners(out, start, i, corners);
  sort_appended_corners(scratch, 0);
  bool removed = false;
  for (int pass = 0; pass < kCrossingPasses; ++pass) {
    // Triangles made in this pass are not among the sorted corners.
    const std::size_t sorted_end = out.size();
    bool changed = false;
    for (std::size_t g = 0; g < corners.size();) {
      std::size_t e = g + 1;
      bool visit = corners[g].changed != 0;
      while (e < corners.size() && same_position(corners[e].position, corners[g].position)) {
        visit |= corners[e].changed != 0;
        ++e;
      }
      const std::size_t group_start = g;
      g = e;
      if (!visit) continue;
      const Point3 x = corners[group_start].position;
      // A boundary between pieces kept on a coplanar face and pieces kept by
      // the point test is the other surface's rim: its corners stay.
      const std::uint8_t kept = out[start + corners[group_start].triangle].coplanar_kept;
      bool usable = e - group_start >= 2;
      for (std::size_t k = group_start; k < e && usable; ++k) {
        usable = !dead[corners[k].triangle] && out[start + corners[k].triangle].coplanar_kept == kept;
      }
      for (const Corner& c : outline) usable = usable && !same_position(c.position, x);
      if (!usable) continue;
      const Point2 x2 = in_frame(*frame, x);
      sectors.clear();
      for (std::size_t k = group_start; k < e; ++k) {
        const std::vector<Corner>& t = out[start + corners[k].triangle].corners;
        const Corner& a = t[(corners[k].slot + 1) % 3];
        const Corner& b = t[(corners[k].slot + 2) % 3];
        const Point2 da = in_frame(*frame, a.position) - x2, db = in_frame(*frame, b.position) - x2;
        sectors.push_back({pseudo_angle(da), static_cast<std::uint32_t>(k - group_start), a, b, da, db});
      }
      std::vector<Corner>& rim = scratch.rim;
      if (!hole_rim(*frame, outline, sectors, x2, rim)) continue;
      const std::optional<std::size_t> apex = fan_corner(*frame, rim, scratch.rim_points);
      if (!apex) continue;
      for (std::size_t k = group_start; k < e; ++k) dead[corners[k].triangle] = 1;
      const std::size_t n = rim.size();
      for (std::size_t j = 1; j + 1 < n; ++j) {
        out.push_back(Fragment{{rim[*apex], rim[(*apex + j) % n], rim[(*apex + j + 1) % n]}, kept});
        dead.push_back(0);
      }
      changed = true;
    }
    removed |= changed;
    if (!changed) break;
    // The next pass visits only the positions where this one removed or
    // made a triangle: the corners of the removed triangles' positions are
    // marked, the removed triangles' corners go and the new triangles'
    // (marked) are merged in; the order is total, so this is the order a
    // new sort would give.
    for (std::size_t g = 0; g < corners.size();) {
      std::size_t e = g;
      bool touched = false;
      while (e < corners.size() && same_position(corners[e].position, corners[g].position)) {
        touched |= dead[corners[e].triangle] != 0;
        ++e;
      }
      for (; g < e; ++g) corners[g].changed = touched ? 1 : 0;
    }
    const std::size_t old_count = corners.size();
    for (std::size_t i = sorted_end; i < out.size(); ++i) append_corners(out, start, i, corners);
    sort_appended_corners(scratch, old_count);
    merge_live_corners(scratch, old_count);
  }
  if (!removed) return;
  std::size_t write = start;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (dead[i - start]) continue;
    if (write != i) out[write] = std::move(out[i]);
    ++write;
  }
  out.resize(write);
}

}  // namespace tessel
