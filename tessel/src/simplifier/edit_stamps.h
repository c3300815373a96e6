// Edit stamps of the simplifier: a count of the edits made so far, the stamp
// of the last edit around each welded vertex, and per vertex the stamp at
// which a pass last found that it offers no edit. A vertex whose
// surroundings no edit has touched since then still offers none, so a pass
// may skip it and get the same result as testing it again. This is what lets
// the passes test every vertex at once on the data-parallel pool and then
// walk the vertices in order, testing again only where edits happened.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "parallel.h"
#include "structure/mesh_structure.h"

namespace tessel {

struct EditStamps {
  std::uint64_t edits = 0;
  std::vector<std::uint64_t> touched;  // per welded vertex: the stamp of the last edit around it, 0 for none
  std::vector<std::uint64_t> idle;     // per welded vertex: 1 + the stamp at which it offered nothing; 0 unknown
};

// Gives every welded vertex of the structure its slots; new ones start
// untouched and unknown.
void fit_edit_stamps(EditStamps& stamps, const MeshStructure& s);

// Counts one edit and stamps the welded corners of the given triangles
// (which may repeat).
void touch_corners(EditStamps& stamps, const MeshStructure& s, std::span<const std::uint32_t> triangles);

// Records that welded vertex w offers nothing as things stand.
inline void mark_idle(EditStamps& stamps, std::uint32_t w) { stamps.idle[w] = stamps.edits + 1; }

// Whether w was found to offer nothing and no edit has touched w since.
inline bool idle_untouched(const EditStamps& stamps, std::uint32_t w) {
  return stamps.idle[w] != 0 && stamps.touched[w] < stamps.idle[w];
}

// The same, and no edit has touched a welded corner of w's live triangles
// either: for tests that read the triangles of w's neighbours too.
bool idle_ring_untouched(const EditStamps& stamps, const MeshStructure& s, std::uint32_t w);

// The welded vertices that are not idle_untouched (with ring_test: not
// idle_ring_untouched), in ascending id: those a pass has to test.
std::vector<std::uint32_t> vertices_to_test(const EditStamps& stamps, const MeshStructure& s, bool ring_test);

// Runs test(w, scratch) for each of the given welded vertices on the
// data-parallel pool and marks idle those for which it answers true. Each
// block of vertices gets its own scratch; test only reads the structure.
template <typename Scratch, typename Test>
void mark_idle_vertices(EditStamps& stamps, std::span<const std::uint32_t> vertices, Test&& test) {
  constexpr std::size_t kBlock = 512;
  const std::size_t blocks = (vertices.size() + kBlock - 1) / kBlock;
  parallel_for_indexed(blocks, [&](std::size_t b) {
    Scratch scratch;
    const std::size_t end = std::min(vertices.size(), (b + 1) * kBlock);
    for (std::size_t k = b * kBlock; k < end; ++k) {
      if (test(vertices[k], scratch)) mark_idle(stamps, vertices[k]);
    }
  });
}

}  // namespace tessel
