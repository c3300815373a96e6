// Collapsed, degenerate and repeated triangles of a structure.
#include "analyzer/triangle_quality.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>

#include "parallel.h"
#include "predicates/triangle.h"

namespace tessel {

namespace {

using WeldedTriple = std::array<std::uint32_t, 3>;

struct KeyedTriangle {
  WeldedTriple key;
  std::uint32_t triangle;
  bool operator<(const KeyedTriangle& o) const {
    return std::tie(key[0], key[1], key[2], triangle) < std::tie(o.key[0], o.key[1], o.key[2], o.triangle);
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
  // One flag per triangle, tested on the pool, then gathered in id order.
  const std::vector<std::uint8_t> degenerate = parallel_map_indexed(s.triangles.size(), [&](std::size_t t) {
    const auto id = static_cast<std::uint32_t>(t);
    return static_cast<std::uint8_t>(!is_removed(s, id) && is_degenerate_live(s, id));
  });
  std::vector<std::uint32_t> found;
  for (std::uint32_t t = 0; t < degenerate.size(); ++t) {
    if (degenerate[t] != 0) found.push_back(t);
  }
  return found;
}

std::vector<std::uint32_t> find_duplicate_triangles(const MeshStructure& s) {
  // Sorting (key, id) brings each repeated set together with its first
  // triangle in front; the others are the repeats.
  std::vector<KeyedTriangle> keyed;
  keyed.reserve(s.triangles.size() - s.removed_count);
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (is_removed(s, t) || is_collapsed_triangle(s, t)) continue;
    keyed.push_back({rotated_to_smallest(welded_corner(s, t, 0), welded_corner(s, t, 1), welded_corner(s, t, 2)), t});
  }
  std::sort(keyed.begin(), keyed.end());
  std::vector<std::uint32_t> found;
  for (std::size_t i = 1; i < keyed.size(); ++i) {
    if (keyed[i].key == keyed[i - 1].key) found.push_back(keyed[i].triangle);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace tessel
