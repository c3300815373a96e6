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

// The key of a triangle that takes no part; welded ids stay below 2^27.
constexpr std::uint32_t kNoKey = 0xffffffffu;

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
  // The keys are made on the pool. A repeated set shares its key's first
  // corner, so a counting sort by that corner gathers each set in one
  // bucket, in ascending id; sorting each bucket by the rest of the key keeps
  // the first triangle of a set in front and the repeats after it.
  const std::vector<WeldedTriple> keys = parallel_map_indexed(s.triangles.size(), [&](std::size_t k) {
    const auto t = static_cast<std::uint32_t>(k);
    if (is_removed(s, t) || is_collapsed_triangle(s, t)) return WeldedTriple{kNoKey, kNoKey, kNoKey};
    return rotated_to_smallest(welded_corner(s, t, 0), welded_corner(s, t, 1), welded_corner(s, t, 2));
  });
  std::vector<std::uint32_t> start(s.welded.size() + 1, 0);
  for (const WeldedTriple& key : keys) {
    if (key[0] != kNoKey) ++start[key[0] + 1];
  }
  for (std::size_t w = 1; w < start.size(); ++w) start[w] += start[w - 1];
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  std::vector<std::uint32_t> bucketed(start.back());
  for (std::uint32_t t = 0; t < keys.size(); ++t) {
    if (keys[t][0] != kNoKey) bucketed[next[keys[t][0]]++] = t;
  }
  const auto by_rest_of_key = [&](std::uint32_t a, std::uint32_t b) {
    return std::tie(keys[a][1], keys[a][2], a) < std::tie(keys[b][1], keys[b][2], b);
  };
  std::vector<std::uint32_t> found;
  for (std::size_t w = 0; w + 1 < start.size(); ++w) {
    const auto first = bucketed.begin() + start[w], last = bucketed.begin() + start[w + 1];
    if (last - first < 2) continue;
    std::sort(first, last, by_rest_of_key);
    for (auto it = first + 1; it != last; ++it) {
      if (keys[*it] == keys[*(it - 1)]) found.push_back(*it);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace tessel
