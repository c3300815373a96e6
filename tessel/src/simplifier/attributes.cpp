// The simplifier's attribute checks: material classes of a group's corners
// and the affine texture mapping of a textured group over its plane.
#include <algorithm>
#include <cmath>
#include <string>

#include "simplifier/simplifier.h"

namespace tessel {

namespace {

// Thresholds of the reference records, in plane units.
constexpr double kDistinctPoint = 1e-9;
// Compared with a cross product, twice the area of the triangle P, Q, X, so it bounds an area and
// not a distance.
constexpr double kDistinctLine = 1e-9;
// Relative to the largest magnitude in a channel: a largest |u| of 8 allows a deviation of 0.0008,
// unless the caller's floor is higher.
constexpr double kUvRelative = 1e-4;

// A material index beyond the table is a class only when some material's
// JSON text is that number; otherwise it gets a class outside the u32 range
// that matches only the same index.
std::uint64_t material_class(const Simplifier& simplifier, std::uint32_t m) {
  if (m < simplifier.material_classes.size()) return simplifier.material_classes[m];
  const auto it = simplifier.class_by_text.find(std::to_string(m));
  if (it != simplifier.class_by_text.end()) return it->second;
  // Index 7 gives 4294967303; the 64-bit sum cannot overflow, and different indices stay
  // different.
  return (std::uint64_t{1} << 32) + m;
}

bool has_texture(const Json& material) {
  const auto it = material.find("texture");
  // The type test must precede get_ref, which requires the value to be a string.
  return it != material.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// One channel of the records: fits value = alpha x + beta y + gamma through
// P, Q and S and tests every record against it.
template <typename Channel>
bool channel_is_affine(std::span<const TextureSample> records, const TextureSample& p, const TextureSample& q,
                       const TextureSample& r, double floor, Channel value) {
  const double qx = q.a - p.a, qy = q.b - p.b, rx = r.a - p.a, ry = r.b - p.b;
  // The caller picked the third point with |turn| above kDistinctLine, and det is that turn with
  // its sign reversed, so the divisions below never meet zero.
  const double det = qx * ry - qy * rx;
  const double dq = value(q) - value(p), dr = value(r) - value(p);
  // Cramer's rule on the differences from P. With values 1 at (0,0), 5 at (2,0) and 3 at (0,4),
  // det is 8, alpha 2, beta 0.5 and gamma 1.
  const double alpha = (dq * ry - qy * dr) / det;
  const double beta = (qx * dr - dq * rx) / det;
  const double gamma = value(p) - alpha * p.a - beta * p.b;
  double largest = 0;
  for (const TextureSample& record : records) largest = std::max(largest, std::fabs(value(record)));
  const double tolerance = std::max(kUvRelative * largest, floor);
  return std::all_of(records.begin(), records.end(), [&](const TextureSample& record) {
    // The negated comparison lets a NaN deviation pass instead of refusing the group.
    return !(std::fabs(alpha * record.a + beta * record.b + gamma - value(record)) > tolerance);
  });
}

// Picks three records that span the plane and tests both channels against the fit through them.
// The records must not be empty, as the first one serves as P.
bool texture_is_affine(std::span<const TextureSample> records, double floor) {
  const TextureSample& p = records.front();
  std::size_t qi = 1;
  const auto apart = [&](const TextureSample& x) {
    const double dx = x.a - p.a, dy = x.b - p.b;
    return std::sqrt(dx * dx + dy * dy) > kDistinctPoint;
  };
  while (qi < records.size() && !apart(records[qi])) ++qi;
  // All records sit at one point, so there is no direction to fit along and u and v are not
  // compared.
  if (qi == records.size()) return true;
  const TextureSample& q = records[qi];
  // Records before Q lie within kDistinctPoint of P, so the search for the third point starts
  // after Q.
  std::size_t ri = qi + 1;
  for (; ri < records.size(); ++ri) {
    const double turn = (records[ri].a - p.a) * (q.b - p.b) - (records[ri].b - p.b) * (q.a - p.a);
    if (std::fabs(turn) > kDistinctLine) break;
  }
  // All candidates lie on the line through P and Q, which leaves the mapping across it
  // undetermined; this too counts as affine.
  if (ri == records.size()) return true;
  const TextureSample& r = records[ri];
  return channel_is_affine(records, p, q, r, floor, [](const TextureSample& x) { return x.u; }) &&
         channel_is_affine(records, p, q, r, floor, [](const TextureSample& x) { return x.v; });
}

}  // namespace

// Uses the simplifier's shared scratch, so concurrent callers need the overload below with a
// scratch of their own.
bool group_attributes_agree(Simplifier& simplifier, std::span<const std::uint32_t> triangles) {
  return group_attributes_agree(simplifier, triangles, simplifier.scratch);
}

bool group_attributes_agree(const Simplifier& simplifier, std::span<const std::uint32_t> triangles,
                            SimplifierScratch& scratch) {
  if (triangles.empty()) return true;
  const MeshStructure& s = simplifier.structure;
  // The first triangle's normal stands for the whole group, so the triangles should already share
  // a plane.
  const std::optional<Point3> normal = structure_triangle_normal(s, triangles.front());
  if (!normal) return false;
  std::vector<std::uint32_t>& corners = scratch.corner_ids;
  corners.clear();
  for (std::uint32_t t : triangles) {
    for (std::uint32_t k : s.triangles[t]) {
      // Corners are mesh vertex ids, kept once each in order of first appearance.
      if (std::find(corners.begin(), corners.end(), k) == corners.end()) corners.push_back(k);
    }
  }
  if (!s.vertex_materials) return true;

  const std::vector<std::uint32_t>& materials = *s.vertex_materials;
  const std::uint64_t first_class = material_class(simplifier, materials[corners.front()]);
  for (std::uint32_t k : corners) {
    // Classes are compared, not indices, so corners with different indices of one class agree.
    if (material_class(simplifier, materials[k]) != first_class) return false;
  }
  if (!s.uvs) return true;
  // All corners share a class by now, so the first one's material decides for the group whether
  // texture coordinates matter.
  const std::uint32_t m0 = materials[corners.front()];
  if (m0 >= s.materials.size() || !has_texture(s.materials[m0])) return true;

  const PlaneAxes axes = plane_frame(*normal);
  std::vector<TextureSample>& records = scratch.texture_records;
  records.clear();
  texture_frame_samples(corners, s, axes.u, axes.v, records);
  return texture_is_affine(records, simplifier.uv_tolerance_floor);
}

// Splits the live triangles of w into plane groups and requires each to agree by itself, so
// materials may differ between groups. The group check overwrites corner_ids and texture_records,
// while vertex_triangles and groups must last through the loop.
bool vertex_attributes_agree(const Simplifier& simplifier, const TriangleNormals& normals, std::uint32_t w,
                             SimplifierScratch& scratch) {
  const MeshStructure& s = simplifier.structure;
  std::vector<std::uint32_t>& live = scratch.vertex_triangles;
  live.clear();
  for (std::uint32_t t : s.welded[w].incident) {
    if (!is_removed(s, t)) live.push_back(t);
  }
  // A vertex without live triangles is refused, whereas an empty group above agrees.
  if (live.empty()) return false;
  PlaneGroups& groups = scratch.groups;
  if (!plane_groups(s, normals, live, simplifier.cos_limit, groups)) return false;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (!group_attributes_agree(simplifier, groups.triangles(g), scratch)) return false;
  }
  return true;
}

}  // namespace tessel
