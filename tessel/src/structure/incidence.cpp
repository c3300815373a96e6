// Incidence lists and triangle removal: linking, unlinking, marking.
#include <algorithm>

#include "structure/mesh_structure.h"

namespace tessel {

void link_triangle(MeshStructure& s, std::uint32_t t) {
  for (int corner = 0; corner < 3; ++corner) {
    std::vector<std::uint32_t>& incident = s.welded[welded_corner(s, t, corner)].incident;
    if (std::find(incident.begin(), incident.end(), t) == incident.end()) incident.push_back(t);
  }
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
