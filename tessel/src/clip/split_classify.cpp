// Splitting and classifying one fragment. The candidates are the other
// operand's triangles whose boxes overlap the fragment's box, found once per
// fragment. Pieces wait on an explicit stack, each with the candidate at
// which its testing resumes: a candidate that cut a piece is never tested
// against its pieces, and no earlier candidate is tested again. A split
// that returns one piece replaces the piece in place. A finished piece's
// corner list becomes the last triangle of its fan, and the stack and the
// cut's piece list live in the caller's scratch, so that a piece costs no
// more lists than the cuts make.
#include "clip/split_classify.h"

#include <utility>

#include "clip/coplanar_split.h"
#include "clip/plane_split.h"
#include "predicates/contact.h"

namespace tessel {
namespace {

Aabb corner_box(const std::vector<Corner>& corners) {
  Aabb box;
  for (const Corner& c : corners) box.include(c.position);
  return box;
}

// Marks, per fan triangle (c0, cj, cj+1) of the piece, whether it is not
// degenerate: a piece is tested against many candidates, and its fan
// triangles' degeneracy depends on its corners alone.
void mark_proper_fan(const std::vector<Corner>& c, std::vector<std::uint8_t>& proper) {
  proper.clear();
  for (std::size_t j = 1; j + 1 < c.size(); ++j) {
    proper.push_back(is_degenerate_triangle(c[0].position, c[j].position, c[j + 1].position) ? 0 : 1);
  }
}

// How a piece meets one candidate over its non-degenerate fan triangles:
// the first coplanar contact decides; otherwise any contact out of plane.
TriangleContact piece_contact(const Triangle& candidate, const std::vector<Corner>& corners,
                              const std::vector<std::uint8_t>& proper) {
  bool touched = false;
  for (std::size_t j = 1; j + 1 < corners.size(); ++j) {
    if (!proper[j - 1]) continue;
    const TriangleContact r =
        triangles_intersect(candidate, Triangle{corners[0].position, corners[j].position, corners[j + 1].position});
    if (r == TriangleContact::CoplanarOverlap) return r;
    touched |= r == TriangleContact::Intersecting;
  }
  return touched ? TriangleContact::Intersecting : TriangleContact::Disjoint;
}

// Keeps or drops a piece that has passed every candidate: a kept piece is
// appended as its non-degenerate fan triangles (c0, cj, cj+1) in order, the
// last of them made from the piece's own list. The fan is marked in proper
// already when marked is set, else it is marked here once the piece is kept.
void finish_piece(const OperandCache& other, std::vector<Corner> c, std::vector<std::uint8_t>& proper, bool marked,
                  std::uint8_t coplanar_kept, std::uint8_t keep_inside, std::vector<Fragment>& out) {
  if (c.size() < 3) return;
  const std::optional<Point3> test_point = fragment_test_point(c);
  if (!test_point) return;
  if (!coplanar_kept && point_inside(other, *test_point) != (keep_inside != 0)) return;
  if (!marked) mark_proper_fan(c, proper);
  // A test point means some fan triangle is not degenerate.
  std::size_t last = c.size() - 2;
  while (!proper[last - 1]) --last;
  for (std::size_t j = 1; j < last; ++j) {
    if (proper[j - 1]) out.push_back(Fragment{{c[0], c[j], c[j + 1]}, coplanar_kept});
  }
  if (last != 1) {
    c[1] = c[last];
    c[2] = c[last + 1];
  }
  c.resize(3);
  out.push_back(Fragment{std::move(c), coplanar_kept});
}

}  // namespace

void split_and_classify_fragments(const OperandCache& other, Fragment fragment, std::uint8_t keep_inside,
                                  const FragmentSource& source, const TriangleSet* skip, SplitScratch& scratch,
                                  std::vector<Fragment>& out) {
  if (fragment.corners.size() < 3) return;
  std::vector<std::uint32_t>& candidates = scratch.candidates;
  candidates.clear();
  query_triangles(other, corner_box(fragment.corners), candidates);
  std::vector<std::uint8_t>& proper = scratch.proper_fan;
  if (candidates.empty()) {
    // Most fragments lie away from the other surface: one piece, no cut.
    finish_piece(other, std::move(fragment.corners), proper, false, fragment.coplanar_kept, keep_inside, out);
    return;
  }
  if (skip && skip->empty()) skip = nullptr;

  std::vector<PendingPiece>& stack = scratch.stack;
  std::vector<Fragment>& pieces = scratch.pieces;
  stack.clear();
  stack.push_back({std::move(fragment.corners), fragment.coplanar_kept, 0});
  while (!stack.empty()) {
    PendingPiece piece = std::move(stack.back());
    stack.pop_back();
    mark_proper_fan(piece.corners, proper);
    bool split = false;
    for (std::size_t i = piece.next_candidate; i < candidates.size() && !split; ++i) {
      const std::uint32_t t = candidates[i];
      if (skip && skip->contains(t)) continue;
      if (piece.corners.size() < 3) continue;
      const Triangle candidate = other.triangle(t);
      const TriangleContact contact = piece_contact(candidate, piece.corners, proper);
      if (contact == TriangleContact::Disjoint) continue;
      pieces.clear();
      Fragment whole{std::move(piece.corners), piece.coplanar_kept};
      if (contact == TriangleContact::CoplanarOverlap) {
        split_coplanar_fragment(candidate, std::move(whole), source, pieces);
      } else {
        const std::vector<std::optional<Plane>>& planes = get_representative_planes(other);
        if (t >= planes.size() || !planes[t]) {
          piece.corners = std::move(whole.corners);
          continue;
        }
        push_split_by_plane(*planes[t], std::move(whole), pieces);
      }
      if (pieces.size() == 1) {
        piece.corners = std::move(pieces[0].corners);
        piece.coplanar_kept = pieces[0].coplanar_kept;
        mark_proper_fan(piece.corners, proper);
        continue;
      }
      for (std::size_t k = pieces.size(); k-- > 0;) {
        stack.push_back({std::move(pieces[k].corners), pieces[k].coplanar_kept, i + 1});
      }
      split = true;
    }
    if (!split) finish_piece(other, std::move(piece.corners), proper, true, piece.coplanar_kept, keep_inside, out);
  }
}

void split_and_classify_fragments(const OperandCache& other, const Fragment& fragment, std::uint8_t keep_inside,
                                  const FragmentSource& source, const TriangleSet* skip,
                                  std::vector<std::uint32_t>& candidates, std::vector<Fragment>& out) {
  SplitScratch scratch;
  scratch.candidates.swap(candidates);
  split_and_classify_fragments(other, fragment, keep_inside, source, skip, scratch, out);
  candidates.swap(scratch.candidates);
}

}  // namespace tessel
