// Flat fans found at the non-manifold vertices by linking each incident
// triangle to those that share an edge through the vertex.
#include "fixer/flat_fans.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

#include "analyzer/topology.h"
#include "predicates/triangle.h"

namespace tessel {

namespace {

bool is_flat(const MeshStructure& s, std::uint32_t t, double width) {
  const Point3 a = s.welded[welded_corner(s, t, 0)].position, b = s.welded[welded_corner(s, t, 1)].position,
               c = s.welded[welded_corner(s, t, 2)].position;
  const double longest = longest_edge(a, b, c);
  return !(longest > 0) || length(cross(b - a, c - a)) / longest <= width;
}

// The two corners of t other than v.
std::array<std::uint32_t, 2> opposite(const MeshStructure& s, std::uint32_t t, std::uint32_t v) {
  std::array<std::uint32_t, 2> out{};
  int n = 0;
  for (int corner = 0; corner < 3 && n < 2; ++corner) {
    const std::uint32_t w = welded_corner(s, t, corner);
    if (w != v) out[n++] = w;
  }
  return out;
}

// The live incident triangles of v grouped into fans: a fan is the
// triangles joined through the edges they share at v.
std::vector<std::vector<std::uint32_t>> fans_at(const MeshStructure& s, std::uint32_t v) {
  std::vector<std::uint32_t> live;
  for (std::uint32_t t : s.welded[v].incident) {
    if (!is_removed(s, t)) live.push_back(t);
  }
  std::vector<std::size_t> parent(live.size());
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  const auto root = [&parent](std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (std::size_t i = 0; i < live.size(); ++i) {
    const std::array<std::uint32_t, 2> a = opposite(s, live[i], v);
    for (std::size_t j = i + 1; j < live.size(); ++j) {
      const std::array<std::uint32_t, 2> b = opposite(s, live[j], v);
      if (a[0] == b[0] || a[0] == b[1] || a[1] == b[0] || a[1] == b[1]) parent[root(j)] = root(i);
    }
  }
  std::vector<std::vector<std::uint32_t>> fans;
  std::vector<std::size_t> fan_of(live.size(), live.size());
  for (std::size_t i = 0; i < live.size(); ++i) {
    const std::size_t r = root(i);
    if (fan_of[r] == live.size()) {
      fan_of[r] = fans.size();
      fans.emplace_back();
    }
    fans[fan_of[r]].push_back(live[i]);
  }
  return fans;
}

}  // namespace

std::uint64_t remove_flat_fans(MeshStructure& s, double width) {
  std::uint64_t removed = 0;
  for (std::uint32_t v : find_non_manifold_vertices(s)) {
    std::vector<std::vector<std::uint32_t>> fans = fans_at(s, v);
    if (fans.size() < 2) continue;
    // A fan with a triangle of some height is kept; so is the first one
    // when every fan is flat.
    std::vector<char> flat(fans.size(), 0);
    for (std::size_t f = 0; f < fans.size(); ++f) {
      flat[f] = std::all_of(fans[f].begin(), fans[f].end(), [&](std::uint32_t t) { return is_flat(s, t, width); });
    }
    if (std::all_of(flat.begin(), flat.end(), [](char c) { return c != 0; })) flat[0] = 0;
    for (std::size_t f = 0; f < fans.size(); ++f) {
      if (!flat[f]) continue;
      for (std::uint32_t t : fans[f]) remove_triangle(s, t);
      removed += fans[f].size();
    }
  }
  return removed;
}

}  // namespace tessel
