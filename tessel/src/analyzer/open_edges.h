// Open half-edges and what lines them. A half-edge is one directed edge of a
// live, non-collapsed triangle; it is open when the edge's uses in the two
// directions do not pair up. An open half-edge may still be closed
// geometrically: a collinear half-edge of another triangle running the other
// way within the match tolerance (twice the weld tolerance) lines it, as
// along an unwelded seam or a t-junction crack. Positions are those of the
// welded vertices.
#pragma once

#include <cstdint>
#include <vector>

#include "structure/mesh_structure.h"

namespace tessel {

struct HalfEdge {
  Point3 direction;  // unit vector from `from` to `to`; zero for a zero-length edge
  double length = 0;
  std::uint32_t from = 0;  // welded ids
  std::uint32_t to = 0;
  std::uint32_t triangle = 0;
};

// min x 2^28 + 2 x max, plus 1 when from > to: twice the undirected edge key
// plus a direction bit, so the reverse direction differs only in bit 0.
inline std::uint64_t directed_edge_key(std::uint32_t from, std::uint32_t to) {
  const std::uint64_t lo = from < to ? from : to, hi = from < to ? to : from;
  return (lo << 28) + 2 * hi + (from > to ? 1 : 0);
}

struct OpenHalfEdges {
  std::vector<HalfEdge> half_edges;  // per live, non-collapsed triangle in ascending id, its edges 0-1, 1-2, 2-0
  std::vector<std::uint32_t> open;   // indices into half_edges
};

// A stretch [start, end] of an open half-edge, in distances from its `from`
// along its direction, lined by the half-edge (from, to) of a triangle.
struct EdgeOverlap {
  double start = 0;
  double end = 0;
  double from_offset = 0;  // where the lining edge's ends project onto the open edge
  double to_offset = 0;
  std::uint32_t triangle = 0;
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

struct OpenEdgeMatches {
  std::vector<HalfEdge> open_edges;
  std::vector<std::vector<EdgeOverlap>> overlaps;  // per open edge, in the order found
  double tolerance = 0;                            // 2 x the weld tolerance
};

// Per directed edge with n uses one way and f the other: nothing when
// f >= n or when the undirected edge has exactly two triangles, else the
// first n - f uses.
OpenHalfEdges find_open_half_edges(const MeshStructure& s);

// Candidates come from a box query over all half-edges; a candidate lines an
// open edge over the part of it that both cover when it runs the other way
// and both ends of that part lie within the tolerance of it. Open edges not
// longer than the tolerance get no overlaps.
OpenEdgeMatches match_open_half_edges(const MeshStructure& s);

}  // namespace tessel
