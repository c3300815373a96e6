// Splitting and classifying one fragment. The candidates are the other
// operand's triangles whose boxes overlap the fragment's box, found once per
// fragment. Pieces wait on an explicit stack, each with the candidate at
// which its testing resumes: a candidate that cut a piece is never tested
// against its pieces, and no earlier candidate is tested again. A split
// that returns one piece replaces the piece in place. A finished piece's
// corner list becomes the last triangle of its fan, and the stack and the
// cut's piece list live in the caller's scratch, so that a piece costs no
// more lists than the cuts make. A piece cut from a fragment with many
// candidates left (a large face under many small triangles of the other
// operand) takes its own list of those whose boxes come near its own, so
// that the cost grows with the candidates near each piece rather than with
// all of them; the list leaves out only candidates that the contact test
// would find disjoint from every fan triangle, so the cuts are the same.
// A long candidate list is tested in a scattered order (by a hash of the
// triangle ids): every cut runs along the candidate's whole plane across
// the piece, and in the hierarchy's spatial order the cuts of the first
// region cross the whole fragment and through every region after it, so a
// plate under n holes took work growing with about n squared; scattered,
// the pieces shrink evenly, as in a randomised binary space partition.
// A cut that leaves many candidates to its pieces (a plate's face under
// hundreds of holes) cuts each piece on a task of its own, and the tasks'
// kept pieces are joined in piece order, the order of the serial stack.
#include "clip/split_classify.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <utility>

#include "clip/coplanar_split.h"
#include "clip/plane_split.h"
#include "parallel.h"
#include "predicates/contact.h"
#include "seeded_hash.h"

namespace tessel {
namespace {

// Pieces cut from a list with more candidates left than this get their own.
constexpr std::size_t kOwnListMinimum = 32;
// Longer candidate lists than this are tested in the scattered order.
constexpr std::size_t kShuffleMinimum = 64;
// A cut leaving more candidates than this to its pieces cuts them on tasks
// of their own.
constexpr std::size_t kParallelSplitMinimum = 1024;

Aabb corner_box(const std::vector<Corner>& corners) {
  Aabb box;
  for (const Corner& c : corners) box.include(c.position);
  return box;
}

// Gives, per fan triangle (c0, cj, cj+1) of the piece, its plane when it is
// not degenerate: a piece is tested against many candidates, and its fan
// triangles' planes depend on its corners alone.
void mark_proper_fan(const std::vector<Corner>& c, std::vector<std::optional<PlanedTriangle>>& fan) {
  fan.clear();
  for (std::size_t j = 1; j + 1 < c.size(); ++j) {
    fan.push_back(proper_planed_triangle({c[0].position, c[j].position, c[j + 1].position}));
  }
}

// How a piece meets one candidate over its non-degenerate fan triangles:
// the first coplanar contact decides; otherwise any contact out of plane.
TriangleContact piece_contact(const PlanedTriangle& candidate, const std::vector<std::optional<PlanedTriangle>>& fan) {
  bool touched = false;
  for (const std::optional<PlanedTriangle>& triangle : fan) {
    if (!triangle) continue;
    const TriangleContact r = triangles_intersect(candidate, *triangle);
    if (r == TriangleContact::CoplanarOverlap) return r;
    touched |= r == TriangleContact::Intersecting;
  }
  return touched ? TriangleContact::Intersecting : TriangleContact::Disjoint;
}

// The tolerances of a piece's own list: 2e-5 and 1e-7 of a length (the
// piece box's diagonal, or a candidate's longest edge).
struct ReachTolerances {
  double loose;
  double tight;
};

ReachTolerances reach_tolerances(double length) {
  return {relative_tolerance(2e-5, length), relative_tolerance(1e-7, length)};
}

// Whether the contact test's box check would find the candidate disjoint
// from every fan triangle of a piece with the given box and tolerances of
// its diagonal: the box gap exceeds, on some axis, a margin at least that of
// any fan triangle, whose longest edge is at most the box's diagonal. The
// margin is (relative_tolerance(2e-5, nan_max(diagonal, longest)) + 10 x
// nan_max(relative_tolerance(1e-7, diagonal), relative_tolerance(1e-7,
// longest))) (1 + 1e-9) for the candidate's longest edge: relative_tolerance
// is monotonic and never NaN, and the diagonal is finite, so the first term
// is the larger of the two tolerances 2e-5 (a NaN longest edge giving the
// floor, below the diagonal's), and the margin is formed from the
// tolerances computed once per candidate and once per piece.
bool beyond_piece(const CandidateReach& candidate, const Aabb& piece, const ReachTolerances& own) {
  const double margin =
      (std::max(own.loose, candidate.loose) + 10 * std::max(own.tight, candidate.tight)) * (1 + 1e-9);
  if (!std::isfinite(margin)) return false;
  const Aabb& c = candidate.box;
  return c.max.x + margin < piece.min.x - margin || piece.max.x + margin < c.min.x - margin ||
         c.max.y + margin < piece.min.y - margin || piece.max.y + margin < c.min.y - margin ||
         c.max.z + margin < piece.min.z - margin || piece.max.z + margin < c.min.z - margin;
}

// The positions, among the given ones, of the candidates that can touch a
// piece with these corners.
std::vector<std::uint32_t> candidates_near(const SplitScratch& scratch, std::span<const std::uint32_t> positions,
                                           const std::vector<Corner>& corners) {
  const Aabb box = corner_box(corners);
  const double diagonal = length(box.max - box.min) * (1 + 1e-9);
  std::vector<std::uint32_t> near;
  if (!std::isfinite(diagonal)) {
    near.assign(positions.begin(), positions.end());
    return near;
  }
  const ReachTolerances own = reach_tolerances(diagonal);
  for (const std::uint32_t i : positions) {
    const CandidateReach& candidate = scratch.candidate_reaches[i];
    if (candidate.planed && !beyond_piece(candidate, box, own)) near.push_back(i);
  }
  return near;
}

// Keeps or drops a piece that has passed every candidate, its fan marked in
// fan: a kept piece is appended as its non-degenerate fan triangles
// (c0, cj, cj+1) in order, the last of them made from the piece's own list.
void finish_piece(const OperandCache& other, std::vector<Corner> c,
                  const std::vector<std::optional<PlanedTriangle>>& fan, std::uint8_t coplanar_kept,
                  std::uint8_t keep_inside, std::vector<Fragment>& out) {
  if (c.size() < 3) return;
  // Without a non-degenerate fan triangle the piece has no test point.
  std::size_t last = c.size() - 2;
  while (last > 0 && !fan[last - 1]) --last;
  if (last == 0) return;
  if (!coplanar_kept && point_inside(other, corner_mean(c)) != (keep_inside != 0)) return;
  for (std::size_t j = 1; j < last; ++j) {
    if (fan[j - 1]) out.push_back(Fragment{{c[0], c[j], c[j + 1]}, coplanar_kept});
  }
  if (last != 1) {
    c[1] = c[last];
    c[2] = c[last + 1];
  }
  c.resize(3);
  out.push_back(Fragment{std::move(c), coplanar_kept});
}

// What the cuts of one fragment share, unchanged while its pieces are cut:
// the operands' inputs and, in the scratch, the candidates, their planes and
// boxes and the positions 0, 1, ... of the candidate list.
struct SplitInputs {
  const OperandCache& other;
  std::uint8_t keep_inside;
  const FragmentSource& source;
  const TriangleSet* skip;
  const SplitScratch& shared;
};

// The candidates' reaches and the positions of the candidate list, for the
// pieces that get lists of their own.
void prepare_own_lists(SplitScratch& scratch) {
  scratch.candidate_reaches.clear();
  for (const std::optional<PlanedTriangle>& plane : scratch.candidate_planes) {
    CandidateReach reach;
    if (plane) {
      reach.box.include(plane->triangle.a);
      reach.box.include(plane->triangle.b);
      reach.box.include(plane->triangle.c);
      const ReachTolerances tolerances = reach_tolerances(plane->longest);
      reach.loose = tolerances.loose;
      reach.tight = tolerances.tight;
      reach.planed = true;
    }
    scratch.candidate_reaches.push_back(reach);
  }
  scratch.all_positions.resize(scratch.candidates.size());
  for (std::uint32_t p = 0; p < scratch.all_positions.size(); ++p) scratch.all_positions[p] = p;
}

// Cuts the piece and the pieces cut from it, depth first, and appends the
// kept ones to out, with the stack, cut pieces and fan of work; true when a
// cut made more than one piece. A cut that leaves more than
// kParallelSplitMinimum candidates to its pieces hands each piece to a task
// of its own, whose kept pieces are appended in piece order: the order the
// stack gives, whatever the number of threads.
bool split_pieces(const SplitInputs& in, PendingPiece root, SplitScratch& work, std::vector<Fragment>& out) {
  const std::vector<std::uint32_t>& candidates = in.shared.candidates;
  const std::vector<std::optional<PlanedTriangle>>& candidate_planes = in.shared.candidate_planes;
  std::vector<std::optional<PlanedTriangle>>& fan = work.fan;
  std::vector<PendingPiece>& stack = work.stack;
  std::vector<Fragment>& pieces = work.pieces;
  bool any_split = false;
  stack.clear();
  stack.push_back(std::move(root));
  while (!stack.empty()) {
    PendingPiece piece = std::move(stack.back());
    stack.pop_back();
    mark_proper_fan(piece.corners, fan);
    const std::size_t count = piece.has_own_list ? piece.own_list.size() : candidates.size();
    bool split = false;
    for (std::size_t k = piece.next_candidate; k < count && !split; ++k) {
      const std::size_t i = piece.has_own_list ? piece.own_list[k] : k;
      const std::uint32_t t = candidates[i];
      if (in.skip && in.skip->contains(t)) continue;
      if (piece.corners.size() < 3 || !candidate_planes[i]) continue;
      const PlanedTriangle& candidate = *candidate_planes[i];
      const TriangleContact contact = piece_contact(candidate, fan);
      if (contact == TriangleContact::Disjoint) continue;
      pieces.clear();
      Fragment whole{std::move(piece.corners), piece.coplanar_kept};
      if (contact == TriangleContact::CoplanarOverlap) {
        split_coplanar_fragment(candidate.triangle, std::move(whole), in.source, pieces);
      } else {
        const std::vector<std::optional<Plane>>& planes = get_representative_planes(in.other);
        if (t >= planes.size() || !planes[t]) {
          piece.corners = std::move(whole.corners);
          continue;
        }
        push_split_by_plane(*planes[t], std::move(whole), pieces);
      }
      if (pieces.size() == 1) {
        piece.corners = std::move(pieces[0].corners);
        piece.coplanar_kept = pieces[0].coplanar_kept;
        mark_proper_fan(piece.corners, fan);
        continue;
      }
      const std::size_t left = count - (k + 1);
      std::span<const std::uint32_t> rest;
      if (left > kOwnListMinimum) {
        rest = piece.has_own_list ? std::span<const std::uint32_t>(piece.own_list).subspan(k + 1)
                                  : std::span<const std::uint32_t>(in.shared.all_positions).subspan(k + 1);
      }
      const auto pending = [&](Fragment& cut) -> PendingPiece {
        if (left > kOwnListMinimum) {
          std::vector<std::uint32_t> near = candidates_near(in.shared, rest, cut.corners);
          return {std::move(cut.corners), cut.coplanar_kept, 0, true, std::move(near)};
        }
        if (piece.has_own_list) {
          std::vector<std::uint32_t> left_over(piece.own_list.begin() + static_cast<std::ptrdiff_t>(k + 1),
                                               piece.own_list.end());
          return {std::move(cut.corners), cut.coplanar_kept, 0, true, std::move(left_over)};
        }
        return {std::move(cut.corners), cut.coplanar_kept, k + 1, false, {}};
      };
      if (left > kParallelSplitMinimum) {
        std::vector<Fragment> cut = std::move(pieces);
        pieces.clear();
        std::vector<std::vector<Fragment>> kept = parallel_map_indexed(cut.size(), [&](std::size_t m) {
          SplitScratch task;
          std::vector<Fragment> list;
          split_pieces(in, pending(cut[m]), task, list);
          return list;
        });
        for (std::vector<Fragment>& list : kept) std::move(list.begin(), list.end(), std::back_inserter(out));
      } else {
        for (std::size_t m = pieces.size(); m-- > 0;) stack.push_back(pending(pieces[m]));
      }
      split = true;
      any_split = true;
    }
    if (!split) finish_piece(in.other, std::move(piece.corners), fan, piece.coplanar_kept, in.keep_inside, out);
  }
  return any_split;
}

}  // namespace

void split_and_classify_fragments(const OperandCache& other, Fragment fragment, std::uint8_t keep_inside,
                                  const FragmentSource& source, const TriangleSet* skip, SplitScratch& scratch,
                                  std::vector<Fragment>& out) {
  if (fragment.corners.size() < 3) return;
  std::vector<std::uint32_t>& candidates = scratch.candidates;
  candidates.clear();
  query_triangles(other, corner_box(fragment.corners), candidates);
  if (candidates.size() > kShuffleMinimum) {
    std::sort(candidates.begin(), candidates.end(), [](std::uint32_t a, std::uint32_t b) {
      const std::uint64_t ha = SeededHash::mix(a), hb = SeededHash::mix(b);
      return ha != hb ? ha < hb : a < b;
    });
  }
  if (candidates.empty()) {
    // Most fragments lie away from the other surface: one piece, no cut.
    mark_proper_fan(fragment.corners, scratch.fan);
    finish_piece(other, std::move(fragment.corners), scratch.fan, fragment.coplanar_kept, keep_inside, out);
    return;
  }
  if (skip && skip->empty()) skip = nullptr;
  // A candidate without a plane touches no piece.
  scratch.candidate_planes.clear();
  for (const std::uint32_t t : candidates) scratch.candidate_planes.push_back(planed_triangle(other.triangle(t)));
  if (candidates.size() > kOwnListMinimum + 1) {
    prepare_own_lists(scratch);
  } else {
    scratch.candidate_reaches.clear();
  }
  scratch.outline = fragment.corners;
  const std::size_t first_out = out.size();
  const SplitInputs in{other, keep_inside, source, skip, scratch};
  const bool any_split = split_pieces(in, {std::move(fragment.corners), fragment.coplanar_kept, 0, false, {}}, scratch, out);
  if (any_split) remove_redundant_crossings(scratch.outline, out, first_out, scratch.crossings);
}

}  // namespace tessel
