// Incidence lists and triangle removal: linking, unlinking, marking.
#include <algorithm>
#include <bit>

#include "structure/key_sort.h"
#include "parallel.h"
#include "structure/mesh_structure.h"

namespace tessel {

void link_triangle(MeshStructure& s, std::uint32_t t) {
  for (int corner = 0; corner < 3; ++corner) {
    std::vector<std::uint32_t>& incident = s.welded[welded_corner(s, t, corner)].incident;
    if (std::find(incident.begin(), incident.end(), t) == incident.end()) incident.push_back(t);
  }
}

void link_live_triangles(MeshStructure& s) {
  const auto welded = static_cast<std::uint32_t>(s.welded.size());
  // Three pairs (welded vertex, triangle) per triangle in id order; a
  // repeated corner and the corners of a removed triangle get the key
  // `welded`, which sorts behind all others.
  std::vector<std::uint64_t> pairs(3 * s.triangles.size());
  parallel_for_indexed(s.triangles.size(), [&](std::size_t i) {
    const auto t = static_cast<std::uint32_t>(i);
    const bool live = !is_removed(s, t);
    const std::uint32_t w0 = welded_corner(s, t, 0), w1 = welded_corner(s, t, 1), w2 = welded_corner(s, t, 2);
    pairs[3 * i] = key_value(live ? w0 : welded, t);
    pairs[3 * i + 1] = key_value(live && w1 != w0 ? w1 : welded, t);
    pairs[3 * i + 2] = key_value(live && w2 != w0 && w2 != w1 ? w2 : welded, t);
  });
  sort_by_key(pairs, static_cast<unsigned>(std::bit_width(welded)));
  const std::vector<std::uint32_t> starts =
      group_starts(pairs, welded, [](std::uint64_t pair) { return key_of(pair); });
  // The lists are allocated on the calling thread: allocations spread over
  // the pool's threads would leave memory in each thread's heap.
  for (std::uint32_t w = 0; w < welded; ++w) s.welded[w].incident.reserve(starts[w + 1] - starts[w]);
  parallel_for_indexed(welded, [&](std::size_t w) {
    std::vector<std::uint32_t>& incident = s.welded[w].incident;
    for (std::uint32_t i = starts[w]; i < starts[w + 1]; ++i) incident.push_back(value_of(pairs[i]));
  });
}

void unlink_triangle(MeshStructure& s, std::uint32_t t) {
  for (int corner = 0; corner < 3; ++corner) {
    std::vector<std::uint32_t>& incident = s.welded[welded_corner(s, t, corner)].incident;
    const auto it = std::find(incident.begin(), incident.end(), t);
    if (it != incident.end()) incident.erase(it);
  }
}

void remove_triangle(MeshStructure& s, std::uint32_t t) {
  if (is_removed(s, t)) return;
  const std::size_t word = t / 64;
  if (word >= s.removed.size()) s.removed.resize(word + 1, 0);
  s.removed[word] |= std::uint64_t{1} << (t % 64);
  ++s.removed_count;
  ++s.removals_total;
  unlink_triangle(s, t);
}

void remove_collapsed_triangles(MeshStructure& s) {
  const auto count = static_cast<std::uint32_t>(s.triangles.size());
  for (std::uint32_t t = 0; t < count; ++t) {
    if (is_removed(s, t)) continue;
    const std::uint32_t w0 = welded_corner(s, t, 0), w1 = welded_corner(s, t, 1), w2 = welded_corner(s, t, 2);
    if (w0 == w2 || w0 == w1 || w1 == w2) remove_triangle(s, t);
  }
}

}  // namespace tessel
