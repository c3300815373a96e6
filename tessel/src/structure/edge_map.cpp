// The edge map of a structure.
#include "structure/edge_map.h"

namespace tessel {

// Builds an insertion-ordered multimap from edge keys to triangle ids; build_edge_map walks the
// triangles by id, and edge_map_append keeps keys, lists and index in step.
void edge_map_append(EdgeMap& map, std::uint64_t key, std::uint32_t value) {
  if (const auto position = map.index.find(key)) {
    map.lists[*position].push_back(value);
    return;
  }
  // The size is read before the push, so it is the position the new key is about to take.
  map.index.insert(key, map.keys.size());
  map.keys.push_back(key);
  map.lists.push_back({value});
}

EdgeMap build_edge_map(const MeshStructure& s) {
  EdgeMap map;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (is_removed(s, t)) continue;
    const std::uint32_t w0 = welded_corner(s, t, 0), w1 = welded_corner(s, t, 1), w2 = welded_corner(s, t, 2);
    if (w0 == w1 || w1 == w2 || w2 == w0) continue;
    edge_map_append(map, edge_key(w0, w1), t);
    edge_map_append(map, edge_key(w1, w2), t);
    edge_map_append(map, edge_key(w2, w0), t);
  }
  return map;
}

}  // namespace tessel
