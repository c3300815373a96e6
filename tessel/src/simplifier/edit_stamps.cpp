// Stamping the welded corners of edited triangles and the idle tests.
#include "simplifier/edit_stamps.h"

namespace tessel {

void fit_edit_stamps(EditStamps& stamps, const MeshStructure& s) {
  stamps.touched.resize(s.welded.size(), 0);
  stamps.idle.resize(s.welded.size(), 0);
}

void touch_corners(EditStamps& stamps, const MeshStructure& s, std::span<const std::uint32_t> triangles) {
  ++stamps.edits;
  for (std::uint32_t t : triangles) {
    for (int corner = 0; corner < 3; ++corner) stamps.touched[welded_corner(s, t, corner)] = stamps.edits;
  }
}

bool idle_ring_untouched(const EditStamps& stamps, const MeshStructure& s, std::uint32_t w) {
  if (!idle_untouched(stamps, w)) return false;
  // No stamp is newer than the edit count: with no edit since w was marked,
  // no corner of its ring can have been touched since either.
  if (stamps.edits < stamps.idle[w]) return true;
  for (std::uint32_t t : s.welded[w].incident) {
    if (is_removed(s, t)) continue;
    for (int corner = 0; corner < 3; ++corner) {
      if (stamps.touched[welded_corner(s, t, corner)] >= stamps.idle[w]) return false;
    }
  }
  return true;
}

std::vector<std::uint32_t> vertices_to_test(const EditStamps& stamps, const MeshStructure& s, bool ring_test) {
  const std::vector<std::uint8_t> idle = parallel_map_indexed(s.welded.size(), [&](std::size_t k) {
    const auto w = static_cast<std::uint32_t>(k);
    return static_cast<std::uint8_t>(ring_test ? idle_ring_untouched(stamps, s, w) : idle_untouched(stamps, w));
  });
  std::vector<std::uint32_t> vertices;
  for (std::uint32_t w = 0; w < idle.size(); ++w) {
    if (idle[w] == 0) vertices.push_back(w);
  }
  return vertices;
}

}  // namespace tessel
