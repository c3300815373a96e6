// The ear clipper behind triangulatePolygon: a doubly linked ring of live
// vertices from which degenerate vertices are pruned and ears are clipped one
// at a time, under three levels of rules, until two or fewer vertices remain.
//
// Notation: P[i] is the position of vertex i in the state's `points`; an ear
// (p, tip, q) is the triangle of a live vertex `tip` and its ring neighbours.
// Triangles keep the outline's rotational sense.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "geom2d/bitset.h"
#include "geom2d/box2.h"
#include "geom2d/planar_measures.h"
#include "geom2d/point2.h"
#include "geom2d/vertex_slab_grid.h"

namespace tessel {

// The distance tolerances of one outline, from its box: D is the diagonal,
// M the larger corner distance from the origin.
struct OutlineTolerances {
  double tol;        // max(1e-7 D, 1e-15): flat tips, spikes, blocking
  double merge_tol;  // max(1e-6 D, 1e-15): positions this close are one point
  double edge_eps;   // max(1e-13 M, 1e-15): band of "on an ear edge"
};
OutlineTolerances outline_tolerances(const Box2& box);

// The vertex last found blocking a tip's ear under the rule without touching,
// with the tip's neighbours and the move count at that time.
struct BlockerMemo {
  std::uint64_t blocker;
  std::uint64_t p;
  std::uint64_t q;
  std::uint64_t moves;
};

struct EarClipState {
  std::vector<Point2> points;  // positions by vertex index; pruning may move some
  std::vector<std::uint64_t> triangles;
  std::vector<std::uint64_t> prev;
  std::vector<std::uint64_t> next;
  Bitset active;
  std::vector<std::uint64_t> candidates;  // grid query results, capacity kept
  std::optional<VertexSlabGrid> grid;
  double tol;
  double merge_tol;
  double edge_eps;
  std::uint64_t anchor;  // live vertex at which every scan starts
  std::uint64_t remaining;
  bool ccw;
  // Scans start again at the anchor, so the same blocked tips are examined
  // pass after pass. Whether vertex k blocks the ear (p, tip, q) without the
  // touching rule depends only on the four positions, so a tip whose
  // neighbours, blocker and positions are unchanged is still blocked; the
  // memo saves the search. `moves` counts position moves by pruning.
  std::vector<std::optional<BlockerMemo>> blockers;
  std::uint64_t moves;
  std::vector<std::uint64_t> prune_stack;  // work stack of the pruning, capacity kept
};

// The starting state for an outline of n >= 3 points: a copy of the points,
// the ring in index order, all vertices live, anchor 0.
EarClipState make_ear_clip_state(std::span<const Point2> outline, std::optional<VertexSlabGrid> grid);

// Runs the ear loop. On success the clipped triangles (an empty list when
// pruning alone leaves two or fewer vertices); when no ear can be found at any
// level, writes one line to standard error and answers absent.
std::optional<std::vector<std::uint64_t>> clip_ears(EarClipState state);

// One scan of at most `remaining` tips from the successor of `anchor`; clips
// at most one ear. True when anything changed.
bool try_clip_ear(EarClipState& state, bool skip_angle_check, bool allow_touching);

// Removes degenerate vertices (coincident points, spikes) from `start` on,
// re-examining the neighbours of each removed vertex. True when one went.
bool prune_degenerate_vertices(EarClipState& state, std::uint64_t start);

void unlink_vertex(EarClipState& state, std::uint64_t v);

// Whether live vertex k prevents clipping the ear (p, tip, q); `box` is the
// ear's box grown by `tol`.
bool vertex_blocks_ear(const EarClipState& state, std::uint64_t p, std::uint64_t tip, std::uint64_t q,
                       const Box2& box, std::uint64_t k, bool allow_touching);

// Touching rule: whether r lies more than `tol` on the inner side of every
// edge of the counter-clockwise triangle t that is flagged in `on`.
bool neighbour_enters_ear(const PlaneTriangle& t, const std::array<bool, 3>& on, Point2 r, double tol);

}  // namespace tessel
