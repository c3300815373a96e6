// Forming the clip groups. The edge map gives, for each directed edge
// u -> w, the highest-indexed triangle that has it; a seed (a, b, c) looks
// across its edge g -> h for the triangle with the reversed edge h -> g.
// Being laid out by start vertex, it has no key width to outgrow.
#include "clip/clip_groups.h"

#include <cmath>

namespace tessel {
namespace {

// 2^-22: the slack of the texture-coordinate and normal continuity tests.
constexpr double kAttributeSlack = 2.384185791015625e-7;

// The directed edges of the triangles that take part, by start vertex: for
// each vertex u the pairs (w, triangle) of the edges u -> w, in ascending
// triangle order. The triangle found for u -> w is the last pair with w,
// the highest-indexed triangle that has the edge.
class GroupEdgeMap {
 public:
  GroupEdgeMap(const Mesh& mesh, const TriangleSet* skip) : offsets_(mesh.positions.size() + 1, 0) {
    const auto count = static_cast<std::uint32_t>(mesh.triangles.size());
    for (std::uint32_t t = 0; t < count; ++t) {
      if (skip && skip->contains(t)) continue;
      for (const std::uint32_t v : mesh.triangles[t]) ++offsets_[v + 1];
    }
    for (std::size_t v = 1; v < offsets_.size(); ++v) offsets_[v] += offsets_[v - 1];
    edges_.resize(offsets_.back());
    std::vector<std::uint32_t> next(offsets_.begin(), offsets_.end() - 1);
    for (std::uint32_t t = 0; t < count; ++t) {
      if (skip && skip->contains(t)) continue;
      const TriangleIndices& tri = mesh.triangles[t];
      for (int e = 0; e < 3; ++e) edges_[next[tri[e]]++] = {tri[(e + 1) % 3], t};
    }
  }

  std::optional<std::uint32_t> find(std::uint32_t u, std::uint32_t w) const {
    std::optional<std::uint32_t> found;
    for (std::uint32_t i = offsets_[u]; i < offsets_[u + 1]; ++i) {
      if (edges_[i].end == w) found = edges_[i].triangle;
    }
    return found;
  }

 private:
  struct Edge {
    std::uint32_t end;
    std::uint32_t triangle;
  };
  std::vector<std::uint32_t> offsets_;
  std::vector<Edge> edges_;
};

bool is_skipped(const TriangleSet* skip, std::uint32_t t) { return skip && skip->contains(t); }

double uv_distance(const Uv& a, double x, double y) { return std::hypot(static_cast<double>(a[0]) - x, static_cast<double>(a[1]) - y); }

double uv_length(const Uv& a) { return std::hypot(static_cast<double>(a[0]), static_cast<double>(a[1])); }

// Every corner of the outline turns counter-clockwise about n by a sine of
// more than 1e-7.
bool strictly_convex(const Mesh& mesh, std::span<const std::uint32_t> outline, Point3 n) {
  const std::size_t count = outline.size();
  for (std::size_t j = 0; j < count; ++j) {
    const Point3 prev = mesh.positions[outline[(j + count - 1) % count]];
    const Point3 cur = mesh.positions[outline[j]];
    const Point3 next = mesh.positions[outline[(j + 1) % count]];
    const Point3 in = cur - prev, out = next - cur;
    const double turn = dot(cross(in, out), n);
    if (1e-7 * length(in) * length(out) >= turn) return false;
  }
  return true;
}

// Material, texture coordinates and normals of the far vertex v continue
// those of the seed (a0, a1, a2) linearly; only for meshes with per-vertex
// materials.
bool attributes_continue(const Mesh& mesh, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2, std::uint32_t v) {
  const std::vector<std::uint32_t>& materials = *mesh.vertex_materials;
  if (materials[v] != materials[a0] || materials[v] != materials[a1] || materials[v] != materials[a2]) return false;
  const Point3 p0 = mesh.positions[a0];
  const Point3 e1 = mesh.positions[a1] - p0, e2 = mesh.positions[a2] - p0, r = mesh.positions[v] - p0;
  const double d = dot(e1, e2);
  const double e1_sq = length_sq(e1), e2_sq = length_sq(e2);
  const double det = e1_sq * e2_sq - d * d;
  if (det == 0) return false;
  const double t = (e2_sq * dot(r, e1) - d * dot(r, e2)) / det;
  const double u = (e1_sq * dot(r, e2) - d * dot(r, e1)) / det;
  if (mesh.uvs) {
    const Uv& uv0 = (*mesh.uvs)[a0];
    const Uv& uv1 = (*mesh.uvs)[a1];
    const Uv& uv2 = (*mesh.uvs)[a2];
    const Uv& uvv = (*mesh.uvs)[v];
    const double x0 = uv0[0], y0 = uv0[1];
    const double dx1 = static_cast<double>(uv1[0]) - x0, dy1 = static_cast<double>(uv1[1]) - y0;
    const double dx2 = static_cast<double>(uv2[0]) - x0, dy2 = static_cast<double>(uv2[1]) - y0;
    const double ex = x0 + t * dx1 + u * dx2, ey = y0 + t * dy1 + u * dy2;
    const double relative = relative_tolerance(1e-7, std::hypot(dx1, dy1) + std::hypot(dx2, dy2));
    const double largest = nan_max(nan_max(uv_length(uv0), uv_length(uv1)), nan_max(uv_length(uv2), uv_length(uvv)));
    if (uv_distance(uvv, ex, ey) > nan_max(relative, kAttributeSlack * largest)) return false;
  }
  if (mesh.normals) {
    const Point3 n0 = (*mesh.normals)[a0], n1 = (*mesh.normals)[a1], n2 = (*mesh.normals)[a2];
    const Point3 expected = n0 + (n1 - n0) * t + (n2 - n0) * u;
    if (length((*mesh.normals)[v] - expected) > kAttributeSlack) return false;
  }
  return true;
}

}  // namespace

std::optional<Plane> clip_triangle_plane(Point3 a, Point3 b, Point3 c) {
  const Point3 e1 = b - a, e2 = c - a;
  Point3 n = cross(e1, e2);
  const double s = length_sq(n);
  if (!(s > 0)) return std::nullopt;
  const double longest = std::sqrt(nan_max(nan_max(length_sq(e1), length_sq(e2)), length_sq(c - b)));
  const double t = relative_tolerance(1e-7, longest);
  if (t * longest >= std::sqrt(s)) return std::nullopt;
  n = n / std::sqrt(s);
  const double s2 = length_sq(n);
  if (!(s2 > 0)) return std::nullopt;
  n = n / std::sqrt(s2);
  return Plane{n, -dot(n, a)};
}

std::vector<ClipGroup> group_clip_triangles(const Mesh& mesh, const TriangleSet* skip) {
  const auto count = static_cast<std::uint32_t>(mesh.triangles.size());
  if (skip && skip->empty()) skip = nullptr;
  const GroupEdgeMap edges(mesh, skip);

  std::vector<std::uint8_t> visited(count, 0);
  std::vector<ClipGroup> groups;
  groups.reserve(count);
  for (std::uint32_t s = 0; s < count; ++s) {
    if (visited[s] || is_skipped(skip, s)) continue;
    visited[s] = 1;
    const TriangleIndices& seed = mesh.triangles[s];
    ClipGroup group;
    group.triangle_ids[0] = s;
    group.triangle_count = 1;
    group.outline_ids = {seed[0], seed[1], seed[2], 0};
    group.outline_count = 3;
    const std::optional<Plane> plane =
        clip_triangle_plane(mesh.positions[seed[0]], mesh.positions[seed[1]], mesh.positions[seed[2]]);
    if (plane) {
      for (int e = 0; e < 3; ++e) {
        const std::uint32_t g = seed[e], h = seed[(e + 1) % 3];
        const std::optional<std::uint32_t> found = edges.find(h, g);
        if (!found || visited[*found]) continue;
        const TriangleIndices& q = mesh.triangles[*found];
        std::optional<std::uint32_t> far;
        for (const std::uint32_t v : q) {
          if (v != g && v != h) {
            far = v;
            break;
          }
        }
        if (!far || *far == seed[0] || *far == seed[1] || *far == seed[2]) continue;
        const std::uint32_t v = *far;
        const Point3 pv = mesh.positions[v];
        if (std::fabs(plane->distance(pv)) > relative_tolerance(1e-7, length(mesh.positions[g] - pv))) continue;
        std::array<std::uint32_t, 4> outline{};
        for (int k = 0, at = 0; k < 3; ++k) {
          outline[at++] = seed[k];
          if (k == e) outline[at++] = v;
        }
        if (!strictly_convex(mesh, outline, plane->normal)) continue;
        if (mesh.vertex_materials && !attributes_continue(mesh, seed[0], seed[1], seed[2], v)) continue;
        visited[*found] = 1;
        group.triangle_ids[1] = *found;
        group.triangle_count = 2;
        group.outline_ids = outline;
        group.outline_count = 4;
        break;
      }
    }
    groups.push_back(group);
  }
  return groups;
}

}  // namespace tessel
