// The coarse position index of the ear clipper: one bitset of vertex numbers
// per vertical slab (`columns`) and per horizontal slab (`rows`) over the
// outline's box. A box query ORs the slabs its range touches on each axis and
// ANDs the two unions, so it answers a superset of the vertices in the box;
// callers test the actual positions.
//
// The ear clipper's blocking search asks only whether some live vertex lies
// in an ear, so it need not look at every vertex of the ear's box. For it the
// grid also keeps a cell index: for each cell (a row slab crossed with a
// column slab) the bitset words that hold the vertices inserted there. The
// triangle query walks only the cells an ear crosses and reads the slab
// bitsets at those words, so its cost follows the ear, not the outline's size.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "geom2d/bitset.h"
#include "geom2d/box2.h"
#include "geom2d/planar_measures.h"
#include "geom2d/point2.h"

namespace tessel {

struct VertexSlabGrid {
  std::vector<Bitset> columns;
  std::vector<Bitset> rows;
  Bitset row_union;     // scratch space of slab_grid_query
  Bitset column_union;  // scratch space of slab_grid_query
  std::uint64_t cells;
  Point2 min;
  Point2 extent;  // both components positive
  // Cell index: cell (r, c) is number r * cells + c. Its words are
  // cell_words[cell_start[cell] ..< cell_start[cell] + cell_count[cell]];
  // words found without live vertices are swapped out of that range, since
  // vertices never come back to life. Vertices moved after the index was
  // built are listed in moved_words by their new cell.
  std::vector<std::uint64_t> cell_start;
  std::vector<std::uint64_t> cell_count;
  std::vector<std::uint64_t> cell_words;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> moved_words;
  bool indexed = false;
};

// A grid of `cells` clear column and row bitsets of n bits each.
VertexSlabGrid make_vertex_slab_grid(std::uint64_t n, std::uint64_t cells, Point2 min, Point2 extent);

// Records vertex i at (x, y). Bits are never cleared, so a vertex that moves
// is found at every position it has had.
void slab_grid_insert(VertexSlabGrid& grid, std::uint64_t i, double x, double y);

// Builds the cell index once every vertex i is inserted at points[i].
void slab_grid_index_cells(VertexSlabGrid& grid, std::span<const Point2> points);

// The grid of an outline of n points over its box (of positive width and
// height): floor(sqrt(n)) + 1 cells per side, every vertex inserted in index
// order, and the cell index built.
VertexSlabGrid build_vertex_slab_grid(std::span<const Point2> outline, const Box2& box);

// Replaces out with the active vertices in the slabs that `box` touches, in
// ascending order.
void slab_grid_query(VertexSlabGrid& grid, const Box2& box, const Bitset& active,
                     std::vector<std::uint64_t>& out);

// Replaces out, in no particular order and possibly with repeats, with the
// active vertices of the cells that the triangle t, grown by `reach`, crosses
// within the rows and columns of `box`: a superset of the active vertices in
// `box` within `reach` of the triangle (reach small against a slab). Needs
// the cell index.
void slab_grid_query_triangle(VertexSlabGrid& grid, const PlaneTriangle& t, double reach, const Box2& box,
                              const Bitset& active, std::vector<std::uint64_t>& out);

}  // namespace tessel
