// Edge collapse, triangle split and vertex append on a triangle structure.
#include "structure/edits.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "predicates/vector.h"

namespace tessel {

namespace {

// (twice the area)^2 below this fraction of (longest squared edge)^2 makes a
// triangle too thin to interpolate texture coordinates in.
constexpr double kThinTriangle = 1e-6;
// Split points must lie strictly inside the edge, in edge-parameter terms.
constexpr double kSplitLow = 1e-9;
constexpr double kSplitHigh = 0.999999999;

Uv to_uv(double s, double t) { return {static_cast<float>(s), static_cast<float>(t)}; }

Uv blend_uv(Uv a, Uv b, double s) {
  const double u = static_cast<double>(a[0]) + s * (static_cast<double>(b[0]) - static_cast<double>(a[0]));
  const double v = static_cast<double>(a[1]) + s * (static_cast<double>(b[1]) - static_cast<double>(a[1]));
  return to_uv(u, v);
}

// The lowest matching corner wins when several are welded to w; -1 means that t does not touch w.
int corner_index_for_welded(const MeshStructure& s, std::uint32_t t, std::uint32_t w) {
  for (int corner = 0; corner < 3; ++corner) {
    if (welded_corner(s, t, corner) == w) return corner;
  }
  return -1;
}

// The texture coordinates at p, projected onto triangle t's plane and
// interpolated barycentrically; none for a triangle too thin for it.
std::optional<Uv> interpolated_uv(const MeshStructure& s, std::uint32_t t, Point3 p) {
  const TriangleIndices& k = s.triangles[t];
  const Point3 a = s.positions[k[0]], b = s.positions[k[1]], c = s.positions[k[2]];
  const Point3 n = cross(b - a, c - a);
  const double n_sq = length_sq(n);
  const double longest_sq = std::max({length_sq(b - a), length_sq(c - b), length_sq(a - c)});
  // Both sides scale with the fourth power of length, so the test ignores the triangle's size. A
  // right triangle with legs 1 and 0.0005 has n_sq 2.5e-7, below about 1e-6, and is refused.
  if (n_sq < kThinTriangle * longest_sq * longest_sq) return std::nullopt;
  // The dot product with n discards the part of p off the plane. For a = (0,0,0), b = (1,0,0), c =
  // (0,1,0) and p = (0.25,0.25,5) the weights are 0.5, 0.25 and 0.25. A point outside the triangle
  // gets a negative weight, so the coordinates are extrapolated, not clamped.
  const double la = dot(cross(c - b, p - b), n) / n_sq;
  const double lb = dot(cross(a - c, p - c), n) / n_sq;
  const double lc = 1 - la - lb;
  const std::vector<Uv>& uvs = *s.uvs;
  const auto channel = [&](int i) {
    return la * static_cast<double>(uvs[k[0]][i]) + lb * static_cast<double>(uvs[k[1]][i]) +
           lc * static_cast<double>(uvs[k[2]][i]);
  };
  return to_uv(channel(0), channel(1));
}

// Whether mesh vertex k can stand in for the removed corner k_r: the same
// material and an agreeing normal, and, when asked, agreeing texture
// coordinates with the candidate.
bool source_matches(const MeshStructure& s, std::uint32_t k, std::uint32_t k_r, const std::optional<Uv>& candidate,
                    bool test_uv) {
  if (s.vertex_materials && (*s.vertex_materials)[k] != (*s.vertex_materials)[k_r]) return false;
  if (s.normals && !normals_agree((*s.normals)[k], (*s.normals)[k_r])) return false;
  if (test_uv && s.uvs && !(candidate && uvs_agree((*s.uvs)[k], *candidate))) return false;
  return true;
}

// The mesh vertex of `keep` that replaces the removed corner k_r: the first
// source that matches it with the candidate texture coordinates, else the
// first that matches it in material and normal, else a new one.
std::uint32_t replacement_vertex(MeshStructure& s, std::uint32_t keep, std::uint32_t k_r,
                                 const std::optional<Uv>& interpolated) {
  const std::vector<std::uint32_t>& sources = s.welded[keep].sources;
  // Without per-vertex materials no attribute is compared: the first source stands in for every
  // corner, so `keep` must have at least one.
  if (s.no_vertex_materials) return sources.front();
  std::optional<Uv> candidate = interpolated;
  if (!candidate && s.uvs) candidate = (*s.uvs)[k_r];
  // The second round drops the texture test, so an existing source with other texture coordinates
  // is preferred to making a new vertex. A new one is made only when no source matches in material
  // and normal.
  for (const bool test_uv : {true, false}) {
    for (std::uint32_t k : sources) {
      if (source_matches(s, k, k_r, candidate, test_uv)) return k;
    }
  }
  std::optional<std::uint32_t> material;
  if (s.vertex_materials) material = (*s.vertex_materials)[k_r];
  std::optional<Point3> normal;
  if (s.normals) normal = (*s.normals)[k_r];
  const std::uint32_t k = add_vertex(s, s.welded[keep].position, material, normal, candidate);
  // add_vertex leaves a placeholder weld id, so the link is set here in both directions. Being
  // listed as a source also lets later triangles of the same collapse reuse this vertex.
  s.vertex_to_welded[k] = keep;
  s.welded[keep].sources.push_back(k);
  return k;
}

}  // namespace

// Measures the angle only for unit vectors: two parallel normals of length 2 have a dot product of
// 4, not 1.
bool normals_agree(Point3 a, Point3 b) { return std::fabs(dot(a, b) - 1) <= kNormalAgreement; }

// Plain distance in texture space without wrap-around, so u = 0 and u = 1 are a full 1 apart.
bool uvs_agree(Uv a, Uv b) {
  const double du = static_cast<double>(a[0]) - static_cast<double>(b[0]);
  const double dv = static_cast<double>(a[1]) - static_cast<double>(b[1]);
  return std::sqrt(du * du + dv * dv) < kUvAgreement;
}

std::optional<std::uint32_t> corner_for_welded(const MeshStructure& s, std::uint32_t t, std::uint32_t w) {
  const int corner = corner_index_for_welded(s, t, w);
  if (corner < 0) return std::nullopt;
  return s.triangles[t][corner];
}

// Extends every attribute table that is present, with defaults for values not given, so that all
// stay as long as the positions. The weld id 0 is a placeholder: the caller must set the real one
// and add the vertex to that welded vertex's sources.
std::uint32_t add_vertex(MeshStructure& s, Point3 p, std::optional<std::uint32_t> material,
                         std::optional<Point3> normal, std::optional<Uv> uv) {
  const auto id = static_cast<std::uint32_t>(s.positions.size());
  s.positions.push_back(p);
  if (s.vertex_materials) s.vertex_materials->push_back(material.value_or(0));
  if (s.normals) s.normals->push_back(normal.value_or(Point3{}));
  if (s.uvs) s.uvs->push_back(uv.value_or(Uv{0, 0}));
  s.vertex_to_welded.push_back(0);
  return id;
}

// Replaces t by a fan from the corner opposite edge (h, l): n accepted points give n + 1
// triangles, whose ids are returned in chain order. An empty answer means that t was left as it
// was.
std::vector<std::uint32_t> split_triangle_on_edge(MeshStructure& s, std::uint32_t t, std::uint32_t h,
                                                  std::uint32_t l, std::span<const std::uint32_t> points) {
  if (is_removed(s, t)) return {};
  const int corner_h = corner_index_for_welded(s, t, h);
  const int corner_l = corner_index_for_welded(s, t, l);
  if (corner_h < 0 || corner_l < 0) return {};
  int corner_m = -1;
  for (int corner = 0; corner < 3 && corner_m < 0; ++corner) {
    const std::uint32_t w = welded_corner(s, t, corner);
    if (w != h && w != l) corner_m = corner;
  }
  if (corner_m < 0) return {};
  const std::uint32_t m = welded_corner(s, t, corner_m);
  const std::uint32_t c_h = s.triangles[t][corner_h], c_l = s.triangles[t][corner_l], c_m = s.triangles[t][corner_m];

  const Point3 p_h = s.welded[h].position, p_l = s.welded[l].position;
  const Point3 edge = p_l - p_h;
  const double f = length_sq(edge);
  std::vector<std::pair<std::uint32_t, double>> kept;
  for (std::uint32_t q : points) {
    // The range check must come before the lookup of q's sources. A vertex merged away by a
    // collapse has no sources and is skipped, and a zero-length edge accepts no point, which
    // avoids dividing by zero.
    if (q == m || q == h || q == l || q >= s.welded.size() || !(f > 0) || s.welded[q].sources.empty()) continue;
    // The position along the edge from h (0) to l (1): on an edge of length 4, a point 1 away from
    // h gives 4 / 16 = 0.25. Only the projection is tested, not the distance from the edge.
    const double param = dot(s.welded[q].position - p_h, edge) / f;
    if (param > kSplitLow && param < kSplitHigh) kept.emplace_back(q, param);
  }
  if (kept.empty()) return {};
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second < b.second; });

  std::vector<std::uint32_t> chain;
  chain.reserve(kept.size() + 2);
  chain.push_back(c_h);
  for (const auto& [q, param] : kept) {
    if (s.no_vertex_materials) {
      chain.push_back(s.welded[q].sources.front());
      continue;
    }
    std::optional<Point3> normal;
    if (s.normals) {
      const Point3 n_h = (*s.normals)[c_h], n_l = (*s.normals)[c_l];
      normal = normalize(n_h + (n_l - n_h) * param);
    }
    std::optional<Uv> uv;
    if (s.uvs) uv = blend_uv((*s.uvs)[c_h], (*s.uvs)[c_l], param);
    const std::uint32_t k = add_vertex(s, s.welded[q].position, (*s.vertex_materials)[c_h], normal, uv);
    s.vertex_to_welded[k] = q;
    s.welded[q].sources.push_back(k);
    chain.push_back(k);
  }
  chain.push_back(c_l);
  // The chain must run the way t runs along this edge, or the new triangles would face the other
  // way. With h at corner 0 and l at corner 2, t runs from l to h, so the chain is reversed.
  if ((corner_h + 1) % 3 != corner_l) std::reverse(chain.begin(), chain.end());

  remove_triangle(s, t);
  std::vector<std::uint32_t> made;
  made.reserve(chain.size() - 1);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
    const auto id = static_cast<std::uint32_t>(s.triangles.size());
    s.triangles.push_back({chain[i], chain[i + 1], c_m});
    link_triangle(s, id);
    made.push_back(id);
  }
  return made;
}

// Moves every triangle of `remove` over to `keep` and retires `remove`. It answers false only when
// both are the same vertex and judges neither shape nor attributes. Afterwards scratch.moved still
// lists the triangles that were moved.
bool collapse_edge(MeshStructure& s, std::uint32_t keep, std::uint32_t remove, CollapseScratch& scratch) {
  if (keep == remove) return false;
  triangles_on_edge(s, keep, remove, scratch.on_edge);
  // These triangles have corners at both ends and would collapse to a line, so they go before the
  // others are moved.
  for (std::uint32_t t : scratch.on_edge) remove_triangle(s, t);

  // A copy, because the loop erases from the incident list it was taken from.
  scratch.moved = s.welded[remove].incident;
  const Point3 p = s.welded[keep].position;
  const bool interpolate = !s.no_vertex_materials && s.uvs.has_value();
  for (std::uint32_t t : scratch.moved) {
    // Must precede the corner's replacement, since the interpolation reads t's old corners.
    const std::optional<Uv> interpolated = interpolate ? interpolated_uv(s, t, p) : std::nullopt;
    const int d = corner_index_for_welded(s, t, remove);
    if (d >= 0) {
      const std::uint32_t k_r = s.triangles[t][d];
      s.triangles[t][d] = replacement_vertex(s, keep, k_r, interpolated);
    }
    std::vector<std::uint32_t>& from = s.welded[remove].incident;
    const auto at = std::find(from.begin(), from.end(), t);
    if (at != from.end()) from.erase(at);
    std::vector<std::uint32_t>& to = s.welded[keep].incident;
    // The search keeps a triangle from being listed twice at `keep`.
    if (std::find(to.begin(), to.end(), t) == to.end()) to.push_back(t);
  }

  WeldedVertex& gone = s.welded[remove];
  // The merged flag lets the vertex leave the grid only once. Its position is kept, as grid_remove
  // needs it.
  if (!gone.merged) {
    gone.sources.clear();
    gone.incident.clear();
    gone.merged = true;
    grid_remove(s.grid, gone.position, remove);
  }
  return true;
}

bool collapse_edge(MeshStructure& s, std::uint32_t keep, std::uint32_t remove) {
  CollapseScratch scratch;
  return collapse_edge(s, keep, remove, scratch);
}

}  // namespace tessel
