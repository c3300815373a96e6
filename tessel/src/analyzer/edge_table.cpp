// Building the flat edge table.
#include "analyzer/edge_table.h"

#include "structure/edge_map.h"

namespace tessel {

// A first pass numbers the edges and counts their triangles, then the running sums of the counts
// place each list for a second pass to fill.
EdgeTable::EdgeTable(const MeshStructure& s) : triangle_edges_(3 * s.triangles.size(), kNoEdge) {
  IntegerMap<std::uint64_t, std::uint64_t> index;
  std::vector<std::uint32_t> counts;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (is_removed(s, t)) continue;
    const std::uint32_t w[3] = {welded_corner(s, t, 0), welded_corner(s, t, 1), welded_corner(s, t, 2)};
    // A collapsed triangle adds no edges, and its three entries stay kNoEdge.
    if (w[0] == w[1] || w[1] == w[2] || w[2] == w[0]) continue;
    for (int k = 0; k < 3; ++k) {
      const std::uint64_t key = edge_key(w[k], w[(k + 1) % 3]);
      auto e = index.find_or_absent(key);
      if (e == index.kAbsent) {
        e = keys_.size();
        index.insert(key, e);
        keys_.push_back(key);
        counts.push_back(0);
      }
      ++counts[e];
      triangle_edges_[3 * std::size_t{t} + k] = static_cast<std::uint32_t>(e);
    }
  }
  // Counts 2, 1, 3 give offsets 0, 2, 3, 6; the extra last entry ends the last list and keeps
  // back() valid without edges.
  offsets_.resize(keys_.size() + 1, 0);
  for (std::size_t e = 0; e < keys_.size(); ++e) offsets_[e + 1] = offsets_[e] + counts[e];
  triangles_.resize(offsets_.back());
  // Filled in ascending triangle order, so every list is ascending.
  std::vector<std::size_t> filled(offsets_.begin(), offsets_.end() - 1);
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    for (int k = 0; k < 3; ++k) {
      const std::uint32_t e = triangle_edges_[3 * std::size_t{t} + k];
      // filled[e] is the next free place in list e, advanced in a copy so that offsets_ keeps the
      // starts.
      if (e != kNoEdge) triangles_[filled[e]++] = t;
    }
  }
}

}  // namespace tessel
