// Fragment splitting and the keep test: one convex fragment of the clipped
// operand is cut wherever a triangle of the other operand touches it, by
// that triangle's representative plane when they meet out of a common plane
// or along its edges when the fragment lies in its plane, and each finished
// piece is kept or dropped by the point-in-solid test of its test point (a
// piece already decided on a coplanar face skips the test). Kept pieces are
// appended as fans of triangles, and the crossings of cuts that bound no
// piece taken out of them (clip/redundant_crossings.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cache/operand_cache.h"
#include "clip/fragment.h"
#include "clip/redundant_crossings.h"
#include "predicates/triangle.h"

namespace tessel {

// A piece waiting on the splitter's stack, with the candidate at which its
// testing resumes: a position in the candidate list, or, when the piece has
// its own list, in that list, which holds, in candidate order, the
// positions of the candidates left that can touch the piece.
struct PendingPiece {
  std::vector<Corner> corners;
  std::uint8_t coplanar_kept = 0;
  std::size_t next_candidate = 0;
  bool has_own_list = false;
  std::vector<std::uint32_t> own_list;
};

// The splitter's working storage, which a caller reuses across calls so that
// its lists keep their capacity: the candidate list with each candidate's
// plane (none when it has none), the stack of pending pieces, the pieces of
// one cut and, per fan triangle (c0, cj, cj+1) of the piece under test, its
// plane when it is not degenerate; for the pieces that get lists of their
// own, the candidates' reaches and the positions 0, 1, ... of the candidate
// list (made when a fragment has candidates enough for such lists); the fragment's own corners and
// the removal of redundant crossings among its kept triangles.
// A candidate as the lists of pieces screen it: its corners' box, the
// contact test's tolerances 2e-5 and 1e-7 of its longest edge, and whether
// it has a plane.
struct CandidateReach {
  Aabb box;
  double loose = 0;
  double tight = 0;
  bool planed = false;
};

struct SplitScratch {
  std::vector<std::uint32_t> candidates;
  std::vector<std::optional<PlanedTriangle>> candidate_planes;
  std::vector<PendingPiece> stack;
  std::vector<Fragment> pieces;
  std::vector<std::optional<PlanedTriangle>> fan;
  std::vector<CandidateReach> candidate_reaches;
  std::vector<std::uint32_t> all_positions;
  std::vector<Corner> outline;
  CrossingScratch crossings;
};

// keep_inside 1 keeps the pieces inside the other operand, 0 those outside.
// Triangles of the skip set never act as candidates. Appends to out, in the
// depth-first order of the pieces (the fills of removed crossings after
// them). The fragment is taken over, so that its corner list can become a
// piece's.
void split_and_classify_fragments(const OperandCache& other, Fragment fragment, std::uint8_t keep_inside,
                                  const FragmentSource& source, const TriangleSet* skip, SplitScratch& scratch,
                                  std::vector<Fragment>& out);

}  // namespace tessel
