// Closing the cracks that the T-junction repair leaves in a welded boolean
// result. Pieces cut by nearly parallel planes, and pieces thinner than the
// weld tolerance, come out of the clipping as flat slivers whose corners
// weld onto the vertices of a neighbour's edge: a sliver then folds back
// over that edge (a third or fourth triangle on it), two slivers cover one
// stretch in opposite directions, or a sliver is missing and leaves a crack
// whose two sides run within the weld tolerance of each other. None of these
// encloses volume, so the repair removes the folds and fills the cracks with
// triangles of the same flatness, which leaves the enclosed volume as it was.
#pragma once

#include <cstdint>

#include "structure/mesh_structure.h"

namespace tessel {

struct CrackRepairs {
  std::uint64_t folded_pairs = 0;     // pairs of one triangle in both directions, removed
  std::uint64_t fold_slivers = 0;     // flat triangles removed from edges of three or more
  std::uint64_t taken_slivers = 0;    // flat triangles folded back inside a crack, removed
  std::uint64_t filled_cracks = 0;    // boundary loops filled
  std::uint64_t fill_triangles = 0;   // triangles added to fill them

  bool any() const { return folded_pairs + fold_slivers + taken_slivers + fill_triangles > 0; }
};

// In this order: removes every pair of flat live triangles (height over
// their longest edge at most `width`) on the same three welded vertices in
// opposite directions, and every such pair of any height on an edge of more
// than two live triangles; removes, from each edge of more
// than two live triangles, those whose height over their longest edge is
// at most `width`, on an edge of an even number of triangles only when
// such flat ones run both ways along it (where two solids touch along an
// edge, two faces of each lie on it, and a lone flat strip among them is
// surface); then fills each boundary loop whose vector area is at
// most `width` times its perimeter (a crack, not a hole of an open surface)
// with ears, the flattest first, never adding an edge that a live triangle
// already has, or, when no such ear is left, with a fan from a new vertex at
// the loop's centre. Loops are traced over the boundary edges whatever their
// directions (a sliver the clipping turned over leaves a crack whose sides
// run the same way) and filled against the direction most of them have.
// Last, the flat reversed pairs the fill made are removed.
CrackRepairs close_cracks(MeshStructure& s, double width);

}  // namespace tessel
