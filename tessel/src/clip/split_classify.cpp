// Splitting and classifying one fragment. The candidates are the other
// operand's triangles whose boxes overlap the fragment's box, found once per
// fragment. Pieces wait on an explicit stack, each with the candidate at
// which its testing resumes: a candidate that cut a piece is never tested
// against its pieces, and no earlier candidate is tested again. A split
// that returns one piece replaces the piece in place.
#include "clip/split_classify.h"

#include <utility>

#include "clip/coplanar_split.h"
#include "clip/plane_split.h"
#include "predicates/contact.h"

namespace tessel {
namespace {

struct PendingPiece {
  std::vector<Corner> corners;
  std::uint8_t coplanar_kept = 0;
  std::size_t next_candidate = 0;
};

Aabb corner_box(const std::vector<Corner>& corners) {
  Aabb box;
  for (const Corner& c : corners) box.include(c.position);
  return box;
}

// How a piece meets one candidate over its non-degenerate fan triangles:
// the first coplanar contact decides; otherwise any contact out of plane.
TriangleContact piece_contact(const Triangle& candidate, const std::vector<Corner>& corners) {
  bool touched = false;
  for (std::size_t j = 1; j + 1 < corners.size(); ++j) {
    const Point3 a = corners[0].position, b = corners[j].position, c = corners[j + 1].position;
    if (is_degenerate_triangle(a, b, c)) continue;
    const TriangleContact r = triangles_intersect(candidate, Triangle{a, b, c});
    if (r == TriangleContact::CoplanarOverlap) return r;
    touched |= r == TriangleContact::Intersecting;
  }
  return touched ? TriangleContact::Intersecting : TriangleContact::Disjoint;
}

// Keeps or drops a piece that has passed every candidate.
void finish_piece(const OperandCache& other, const std::vector<Corner>& c, std::uint8_t coplanar_kept,
                  std::uint8_t keep_inside, std::vector<Fragment>& out) {
  if (c.size() < 3) return;
  const std::optional<Point3> test_point = fragment_test_point(c);
  if (!test_point) return;
  if (!coplanar_kept && point_inside(other, *test_point) != (keep_inside != 0)) return;
  for (std::size_t j = 1; j + 1 < c.size(); ++j) {
    if (is_degenerate_triangle(c[0].position, c[j].position, c[j + 1].position)) continue;
    out.push_back(Fragment{{c[0], c[j], c[j + 1]}, coplanar_kept});
  }
}

}  // namespace

void split_and_classify_fragments(const OperandCache& other, const Fragment& fragment, std::uint8_t keep_inside,
                                  const FragmentSource& source, const TriangleSet* skip,
                                  std::vector<std::uint32_t>& candidates, std::vector<Fragment>& out) {
  if (fragment.corners.size() < 3) return;
  candidates.clear();
  query_triangles(other, corner_box(fragment.corners), candidates);
  if (candidates.empty()) {
    // Most fragments lie away from the other surface: one piece, no cut.
    finish_piece(other, fragment.corners, fragment.coplanar_kept, keep_inside, out);
    return;
  }
  if (skip && skip->empty()) skip = nullptr;

  std::vector<PendingPiece> stack;
  stack.push_back({fragment.corners, fragment.coplanar_kept, 0});
  std::vector<Fragment> pieces;
  while (!stack.empty()) {
    PendingPiece piece = std::move(stack.back());
    stack.pop_back();
    bool split = false;
    for (std::size_t i = piece.next_candidate; i < candidates.size() && !split; ++i) {
      const std::uint32_t t = candidates[i];
      if (skip && skip->contains(t)) continue;
      if (piece.corners.size() < 3) continue;
      const Triangle candidate = other.triangle(t);
      const TriangleContact contact = piece_contact(candidate, piece.corners);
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
        continue;
      }
      for (std::size_t k = pieces.size(); k-- > 0;) {
        stack.push_back({std::move(pieces[k].corners), pieces[k].coplanar_kept, i + 1});
      }
      split = true;
    }
    if (!split) finish_piece(other, piece.corners, piece.coplanar_kept, keep_inside, out);
  }
}

}  // namespace tessel
