// What the open rim of a structure really has: the stretches of open
// half-edges that nothing lines (the gaps of holes), and the vertices of
// lining edges that sit inside an open edge (t-junctions). Both read the
// overlaps of match_open_half_edges; the forms taking the matches let one
// caller that needs both share one matching.
#pragma once

#include <cstdint>
#include <vector>

#include "analyzer/open_edges.h"
#include "structure/mesh_structure.h"

namespace tessel {

// An unlined stretch [start, end] of the open edge from -> to, in distances
// along it from `from`.
struct HoleGap {
  double start = 0;
  double end = 0;
  Point3 midpoint;
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

// A welded vertex strictly inside the open edge from -> to.
struct TJunction {
  double fraction = 0;  // its projection's offset along the edge over the edge's length
  double distance = 0;  // from the vertex to its projection onto the edge
  std::uint32_t vertex = 0;
  std::uint32_t neighbour = 0;  // its first welded neighbour other than from and to; itself when none
  std::uint32_t from = 0;
  std::uint32_t to = 0;
};

// Per open edge longer than the tolerance, in open-edge order, its gaps
// longer than the tolerance in ascending start.
std::vector<HoleGap> find_holes(const MeshStructure& s);
std::vector<HoleGap> find_holes(const MeshStructure& s, const OpenEdgeMatches& matches);

// Per open edge longer than the tolerance, the lining edges' ends farther
// than the tolerance inside it, each vertex once per open edge.
std::vector<TJunction> find_t_junctions(const MeshStructure& s);
std::vector<TJunction> find_t_junctions(const MeshStructure& s, const OpenEdgeMatches& matches);

}  // namespace tessel
