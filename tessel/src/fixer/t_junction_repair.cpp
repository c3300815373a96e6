// The T-junction repair: open edges, the open-rim vertices inside them, and
// the fan splits.
#include "fixer/t_junction_repair.h"

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "bvh/bvh.h"
#include "parallel.h"
#include "predicates/triangle.h"
#include "predicates/vector.h"
#include "structure/edits.h"

namespace tessel {

namespace {

// Height over the longest edge, in tolerances, up to which a triangle is a
// fold sliver of the clipping (the crack closing's width, 16 weld
// tolerances for the clean-up's 0.25): an edge of three triangles with such
// a sliver on it is left to the crack closing, which removes the sliver.
constexpr double kFlatReach = 64;

// One open edge: edge e of a live triangle, between welded vertices, in the
// triangle's own direction.
struct OpenEdge {
  std::uint32_t triangle = 0;
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

// The live triangles other than t that use both welded vertices a and b.
std::size_t others_on_edge(const MeshStructure& s, std::uint32_t t, std::uint32_t a, std::uint32_t b) {
  std::size_t count = 0;
  for (std::uint32_t u : s.welded[a].incident) {
    if (u == t || is_removed(s, u)) continue;
    for (int corner = 0; corner < 3; ++corner) {
      if (welded_corner(s, u, corner) == b) {
        ++count;
        break;
      }
    }
  }
  return count;
}

// The third welded corner of live triangle u on the welded edge (a, b), and
// whether u runs from a to b.
std::uint32_t third_corner(const MeshStructure& s, std::uint32_t u, std::uint32_t a, std::uint32_t b, bool& forward) {
  const std::uint32_t w[3] = {welded_corner(s, u, 0), welded_corner(s, u, 1), welded_corner(s, u, 2)};
  forward = false;
  std::uint32_t third = w[0];
  for (int k = 0; k < 3; ++k) {
    if (w[k] == a) forward = w[(k + 1) % 3] == b;
    if (w[k] != a && w[k] != b) third = w[k];
  }
  return third;
}

// Whether triangle t, running from a to b on an edge of an odd number of
// live triangles (at least three; on_edge lists them), none of them at most
// `flat` high over its longest edge, lacks a partner there: turning about
// the edge from t into the solid behind it, the first triangle met runs the
// same way. Two solids touching along an edge put two triangles of each on
// it; when a cut beside the edge split one of them there, the edge keeps
// three, and the split one's partner is the one that lacks a partner.
bool lacks_partner(const MeshStructure& s, std::uint32_t t, std::uint32_t a, std::uint32_t b,
                   const std::vector<std::uint32_t>& on_edge, double flat) {
  for (std::uint32_t u : on_edge) {
    const Point3 p = s.welded[welded_corner(s, u, 0)].position, q = s.welded[welded_corner(s, u, 1)].position,
                 r = s.welded[welded_corner(s, u, 2)].position;
    if (!(length(cross(q - p, r - p)) > flat * longest_edge(p, q, r))) return false;
  }
  const Point3 pa = s.welded[a].position;
  const Point3 axis = s.welded[b].position - pa;
  const double axis_sq = length_sq(axis);
  if (!(axis_sq > 0)) return false;
  const auto across = [&](std::uint32_t u, bool& forward) {
    const Point3 c = s.welded[third_corner(s, u, a, b, forward)].position - pa;
    return c - axis * (dot(c, axis) / axis_sq);
  };
  bool t_forward = false;
  const Point3 dt = across(t, t_forward);
  double nearest = 7;  // more than 2 pi
  bool nearest_forward = false;
  for (std::uint32_t u : on_edge) {
    if (u == t) continue;
    bool forward = false;
    const Point3 du = across(u, forward);
    // Counter-clockwise about the edge turns from t towards its normal, out
    // of the solid; the turn into it is clockwise.
    double turn = -std::atan2(dot(axis, cross(dt, du)) / std::sqrt(axis_sq), dot(dt, du));
    if (turn <= 0) turn += 2 * std::numbers::pi;
    if (turn < nearest) {
      nearest = turn;
      nearest_forward = forward;
    }
  }
  return nearest < 7 && nearest_forward;
}

// Bit e set for each open edge e of triangle t: one no other live triangle
// shares, or one of an odd number of triangles where t lacks a partner
// (none flatter than `flat`); 0 for a removed or collapsed triangle.
std::uint8_t open_edge_mask(const MeshStructure& s, std::uint32_t t, double flat) {
  std::uint8_t mask = 0;
  if (is_removed(s, t)) return mask;
  const std::uint32_t w[3] = {welded_corner(s, t, 0), welded_corner(s, t, 1), welded_corner(s, t, 2)};
  if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) return mask;
  std::vector<std::uint32_t> on_edge;
  for (int e = 0; e < 3; ++e) {
    const std::size_t others = others_on_edge(s, t, w[e], w[(e + 1) % 3]);
    bool open = others == 0;
    if (others >= 2 && others % 2 == 0) {
      triangles_on_edge(s, w[e], w[(e + 1) % 3], on_edge);
      open = lacks_partner(s, t, w[e], w[(e + 1) % 3], on_edge, flat);
    }
    if (open) mask = static_cast<std::uint8_t>(mask | (1u << e));
  }
  return mask;
}

// What the splits of one pass changed: the welded corners of the triangles
// they removed and of those they made.
struct SplitChanges {
  std::vector<std::uint32_t> corners;
};

// The open-edge masks of every triangle, kept from pass to pass. A mask
// depends only on its triangle, the incident lists of its corners and the
// triangles in them; a split removes a triangle and links new ones, which
// changes only the incident lists of their corners. So only the masks of the
// new triangles and of the triangles with a corner among those (the removed
// ones too) need remaking. Both the first making and the updates run on the
// pool.
class OpenEdgeMasks {
 public:
  OpenEdgeMasks(const MeshStructure& s, double flat)
      : flat_(flat), masks_(parallel_map_indexed(s.triangles.size(), [&](std::size_t t) {
          return open_edge_mask(s, static_cast<std::uint32_t>(t), flat);
        })) {}

  void update(const MeshStructure& s, const SplitChanges& changes) {
    std::vector<std::uint8_t> changed(s.welded.size(), 0);
    for (std::uint32_t w : changes.corners) changed[w] = 1;
    const std::size_t known = masks_.size();
    masks_.resize(s.triangles.size(), 0);
    parallel_for_indexed(s.triangles.size(), [&](std::size_t k) {
      const auto t = static_cast<std::uint32_t>(k);
      const bool stale = k >= known || changed[welded_corner(s, t, 0)] != 0 ||
                         changed[welded_corner(s, t, 1)] != 0 || changed[welded_corner(s, t, 2)] != 0;
      if (stale) masks_[t] = open_edge_mask(s, t, flat_);
    });
  }

  // The open edges, in ascending triangle id and edge order.
  std::vector<OpenEdge> open_edges(const MeshStructure& s) const {
    std::vector<OpenEdge> edges;
    for (std::uint32_t t = 0; t < masks_.size(); ++t) {
      for (int e = 0; e < 3; ++e) {
        if ((masks_[t] >> e) & 1u) edges.push_back({t, welded_corner(s, t, e), welded_corner(s, t, (e + 1) % 3)});
      }
    }
    return edges;
  }

 private:
  double flat_;
  std::vector<std::uint8_t> masks_;
};

// The ends of the open edges, each once, in ascending welded id, each with
// the open edges that end there, in edge order.
struct OpenRim {
  std::vector<std::uint32_t> vertices;
  std::vector<std::vector<std::uint32_t>> edges;  // parallel to vertices
};

OpenRim open_rim(const MeshStructure& s, const std::vector<OpenEdge>& edges) {
  std::vector<std::uint32_t> slot(s.welded.size(), 0);  // 1 + position in the rim, 0 for none
  for (const OpenEdge& e : edges) slot[e.from] = slot[e.to] = 1;
  OpenRim rim;
  for (std::uint32_t w = 0; w < slot.size(); ++w) {
    if (slot[w] == 0) continue;
    rim.vertices.push_back(w);
    slot[w] = static_cast<std::uint32_t>(rim.vertices.size());
  }
  rim.edges.resize(rim.vertices.size());
  for (std::uint32_t k = 0; k < edges.size(); ++k) {
    rim.edges[slot[edges[k].from] - 1].push_back(k);
    rim.edges[slot[edges[k].to] - 1].push_back(k);
  }
  return rim;
}

// The distance of p from the line through a and b (|b - a| > 0).
double distance_from_line(Point3 p, Point3 a, Point3 b) { return length(cross(p - a, b - a)) / length(b - a); }

// Whether an open edge other than e ends at v, runs against e and lies along
// e's line: the other side of a crack along e.
bool lines_edge(const MeshStructure& s, const std::vector<OpenEdge>& edges, std::span<const std::uint32_t> at_v,
                const OpenEdge& e, std::uint32_t v, double tolerance) {
  const Point3 a = s.welded[e.from].position, b = s.welded[e.to].position;
  for (std::uint32_t k : at_v) {
    const OpenEdge& f = edges[k];
    const std::uint32_t other = f.from == v ? f.to : f.from;
    const Point3 direction = s.welded[f.to].position - s.welded[f.from].position;
    if (!(dot(direction, b - a) < 0)) continue;
    if (distance_from_line(s.welded[other].position, a, b) <= tolerance) return true;
  }
  return false;
}

// Whether welded vertex v lies inside the edge: within the tolerance of its
// line and farther than the tolerance from both ends.
bool lies_inside(const MeshStructure& s, const OpenEdge& e, std::uint32_t v, double tolerance) {
  if (v == e.from || v == e.to) return false;
  const Point3 a = s.welded[e.from].position, b = s.welded[e.to].position, p = s.welded[v].position;
  const Point3 edge = b - a;
  const double edge_length = length(edge);
  if (!(edge_length > 2 * tolerance)) return false;
  const double offset = dot(p - a, edge) / edge_length;
  if (!(offset > tolerance && offset < edge_length - tolerance)) return false;
  return distance_from_line(p, a, b) <= tolerance;
}

Aabb widened_box(const MeshStructure& s, const OpenEdge& e, double tolerance) {
  const Point3 a = s.welded[e.from].position, b = s.welded[e.to].position;
  Aabb box;
  box.min = {std::fmin(a.x, b.x) - tolerance, std::fmin(a.y, b.y) - tolerance, std::fmin(a.z, b.z) - tolerance};
  box.max = {std::fmax(a.x, b.x) + tolerance, std::fmax(a.y, b.y) + tolerance, std::fmax(a.z, b.z) + tolerance};
  return box;
}

// One pass over the open edges of the masks: answers the number of triangles
// split, with what the splits changed.
std::uint64_t split_open_edges(MeshStructure& s, double tolerance, const OpenEdgeMasks& masks, SplitChanges& changes) {
  const std::vector<OpenEdge> edges = masks.open_edges(s);
  if (edges.empty()) return 0;
  const OpenRim rim = open_rim(s, edges);
  std::vector<Aabb> boxes;
  boxes.reserve(edges.size());
  for (const OpenEdge& e : edges) boxes.push_back(widened_box(s, e, tolerance));
  const Bvh bvh = build_bvh(std::move(boxes));

  // Per rim vertex, the open edges it lies inside, on the other side of a
  // crack along them, found on the pool.
  const std::vector<std::vector<std::uint32_t>> inside = parallel_map_indexed(rim.vertices.size(), [&](std::size_t k) {
    const std::uint32_t v = rim.vertices[k];
    const Point3 p = s.welded[v].position;
    std::vector<std::uint32_t> candidates, found;
    query_bvh(bvh, 0, Aabb{p, p}, candidates);
    for (std::uint32_t e : candidates) {
      if (lies_inside(s, edges[e], v, tolerance) && lines_edge(s, edges, rim.edges[k], edges[e], v, tolerance)) {
        found.push_back(e);
      }
    }
    return found;
  });
  std::vector<std::vector<std::uint32_t>> points(edges.size());
  for (std::size_t k = 0; k < rim.vertices.size(); ++k) {
    for (std::uint32_t e : inside[k]) points[e].push_back(rim.vertices[k]);
  }

  std::uint64_t split = 0;
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const std::uint32_t t = edges[e].triangle;
    if (points[e].empty() || is_removed(s, t)) continue;
    const std::vector<std::uint32_t> made = split_triangle_on_edge(s, t, edges[e].from, edges[e].to, points[e]);
    if (made.empty()) continue;
    ++split;
    for (int corner = 0; corner < 3; ++corner) changes.corners.push_back(welded_corner(s, t, corner));
    for (std::uint32_t u : made) {
      for (int corner = 0; corner < 3; ++corner) changes.corners.push_back(welded_corner(s, u, corner));
    }
  }
  return split;
}

}  // namespace

std::uint64_t close_t_junctions(MeshStructure& s, double tolerance, int max_passes) {
  std::uint64_t split = 0;
  if (max_passes <= 0) return split;
  OpenEdgeMasks masks(s, kFlatReach * tolerance);
  SplitChanges changes;
  for (int pass = 0; pass < max_passes; ++pass) {
    if (pass > 0) masks.update(s, changes);
    changes.corners.clear();
    const std::uint64_t made = split_open_edges(s, tolerance, masks, changes);
    if (made == 0) break;
    split += made;
  }
  return split;
}

}  // namespace tessel
