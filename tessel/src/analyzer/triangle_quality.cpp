// Collapsed, degenerate and repeated triangles of a structure.
#include "analyzer/triangle_quality.h"

#include <array>
#include <cmath>
#include <unordered_set>

#include "grid/integer_map.h"
#include "predicates/triangle.h"

namespace tessel {

namespace {

using WeldedTriple = std::array<std::uint32_t, 3>;

struct TripleHash {
  std::size_t operator()(const WeldedTriple& w) const {
    const std::uint64_t low = (std::uint64_t{w[0]} << 32) | w[1];
    return static_cast<std::size_t>(splitmix64(splitmix64(low) ^ w[2]));
  }
};

// The welded corners rotated cyclically to start at the smallest id.
WeldedTriple rotated_to_smallest(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2) {
  if (w2 < w0 && w2 < w1) return {w2, w0, w1};
  if (w1 < w0) return {w1, w2, w0};
  return {w0, w1, w2};
}

bool is_degenerate_live(const MeshStructure& s, std::uint32_t t) {
  if (is_collapsed_triangle(s, t)) return true;
  const TriangleIndices& c = s.triangles[t];
  const Point3 p0 = s.positions[c[0]], p1 = s.positions[c[1]], p2 = s.positions[c[2]];
  const double tol = relative_tolerance(1e-7, longest_edge(p0, p1, p2));
  const double tol2 = tol * tol;
  if (length_sq(p0 - p1) < tol2 || length_sq(p0 - p2) < tol2 || length_sq(p1 - p2) < tol2) return true;
  return tol2 >= length(cross(p1 - p0, p2 - p0));
}

}  // namespace

bool is_collapsed_triangle(const MeshStructure& s, std::uint32_t t) {
  const std::uint32_t w0 = welded_corner(s, t, 0), w1 = welded_corner(s, t, 1), w2 = welded_corner(s, t, 2);
  return w0 == w1 || w1 == w2 || w2 == w0;
}

std::vector<std::uint32_t> find_degenerate_triangles(const MeshStructure& s) {
  std::vector<std::uint32_t> found;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (!is_removed(s, t) && is_degenerate_live(s, t)) found.push_back(t);
  }
  return found;
}

std::vector<std::uint32_t> find_duplicate_triangles(const MeshStructure& s) {
  std::vector<std::uint32_t> found;
  std::unordered_set<WeldedTriple, TripleHash> seen;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (is_removed(s, t) || is_collapsed_triangle(s, t)) continue;
    const WeldedTriple key = rotated_to_smallest(welded_corner(s, t, 0), welded_corner(s, t, 1), welded_corner(s, t, 2));
    if (!seen.insert(key).second) found.push_back(t);
  }
  return found;
}

}  // namespace tessel
