// The welding grid: cell rounding, keys, the 8-cell search order, strict
// distances, collisions and removal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "grid/vertex_grid.h"

namespace tessel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

VertexGrid grid_with(double tolerance, std::initializer_list<std::pair<Point3, std::uint32_t>> entries) {
  VertexGrid grid;
  grid_reset(grid, tolerance);
  for (const auto& [p, w] : entries) grid_insert(grid, p, w);
  return grid;
}

TEST(GridTest, CellCoordinatesRoundHalfUp) {
  struct Case {
    double s, cell;
  };
  const Case cases[] = {{0.0, 0}, {0.49, 0}, {0.5, 1}, {1.49, 1}, {-0.5, 0}, {-0.51, -1}, {-1.5, -1}, {2.5, 3}};
  for (const Case& c : cases) EXPECT_EQ(cell_coordinate(c.s), c.cell) << "s = " << c.s;
  EXPECT_EQ(cell_coordinate(kInf), kInf);
  EXPECT_TRUE(std::isnan(cell_coordinate(std::nan(""))));
}

TEST(GridTest, CellKeysWrapCoordinatesModulo2To32) {
  EXPECT_EQ(cell_key(-1, 0, 0), (0xffffffffu * 0x8da6b343u) & 0x7fffffffu);
  EXPECT_EQ(cell_key(0, 1, 0), 0xd8163841u & 0x7fffffffu);
  EXPECT_EQ(cell_key(0, 0, 1), 0xcb1ab31fu & 0x7fffffffu);
  EXPECT_EQ(cell_key(0x1p32 + 5, 0, 0), cell_key(5, 0, 0));
  // Beyond the range of int64 the remainder is taken exactly as well.
  EXPECT_EQ(cell_key(0x1p70 + 0x1p31, 0, 0), cell_key(0x1p31, 0, 0));
  EXPECT_EQ(cell_key(-(0x1p70 + 0x1p31), 0, 0), cell_key(0x1p31, 0, 0));
  // A non-finite axis contributes nothing.
  EXPECT_EQ(cell_key(kInf, 3, 4), cell_key(0, 3, 4));
  EXPECT_EQ(cell_key(std::nan(""), 3, 4), cell_key(0, 3, 4));
}

TEST(GridTest, FindNeedsStrictlyLessThanTheTolerance) {
  VertexGrid empty;
  grid_reset(empty, 1);
  EXPECT_FALSE(grid_find(empty, {0, 0, 0}));

  const VertexGrid grid = grid_with(1, {{{0, 0, 0}, 7}});
  EXPECT_EQ(grid_find(grid, {0, 0, 0}), 7u);
  EXPECT_EQ(grid_find(grid, {0.999, 0, 0}), 7u);
  EXPECT_FALSE(grid_find(grid, {1, 0, 0}));
  EXPECT_FALSE(grid_find(grid, {0, -1, 0}));
  EXPECT_EQ(grid_find(grid, {-0.6, 0.6, 0.3}), 7u);
}

TEST(GridTest, TheFirstHitInSearchOrderWinsOverTheNearest) {
  // Cell edge 1: the entry at 0 lies in cell 0, the one at 0.9 in cell 1.
  const VertexGrid grid = grid_with(0.5, {{{0, 0, 0}, 0}, {{0.9, 0, 0}, 1}});
  EXPECT_EQ(grid_find(grid, {0.46, 0, 0}), 0u);
  EXPECT_EQ(grid_find(grid, {0.5, 0, 0}), 1u);
  // Within one cell the earlier insertion wins.
  const VertexGrid same_cell = grid_with(0.5, {{{0.2, 0, 0}, 4}, {{0.1, 0, 0}, 5}});
  EXPECT_EQ(grid_find(same_cell, {0.1, 0, 0}), 4u);
}

TEST(GridTest, AHalfwayCoordinateSearchesTheCellBelowAsItsNeighbour) {
  // s = 0.5 lies in cell 1 and below its centre, so cell 0 is its neighbour.
  const VertexGrid grid = grid_with(0.5, {{{0.1, 0, 0}, 3}});
  EXPECT_EQ(grid_find(grid, {0.5, 0, 0}), 3u);
  // Just below halfway the point lies in cell 0 and searches cell 1.
  const VertexGrid above = grid_with(0.5, {{{0.9, 0, 0}, 8}});
  EXPECT_EQ(grid_find(above, {0.49, 0, 0}), 8u);
}

TEST(GridTest, InfiniteCoordinatesNeverMatch) {
  const VertexGrid grid = grid_with(1, {{{kInf, 0, 0}, 1}, {{0, 0, 0}, 2}});
  EXPECT_FALSE(grid_find(grid, {kInf, 0, 0}));
  EXPECT_FALSE(grid_find(grid, {std::nan(""), 0, 0}));
  EXPECT_EQ(grid_find(grid, {0, 0, 0}), 2u);
}

TEST(GridTest, CollidingCellsShareAListButAnswerOnlyNearEntries) {
  // Cells 0 and 2^31 on x differ only in the key bit that is masked away.
  const VertexGrid grid = grid_with(0.5, {{{0x1p31, 0, 0}, 1}, {{0, 0, 0}, 2}});
  EXPECT_EQ(grid.cells.size(), 1u);
  EXPECT_EQ(grid_find(grid, {0, 0, 0}), 2u);
  EXPECT_EQ(grid_find(grid, {0x1p31, 0, 0}), 1u);
}

TEST(GridTest, RemoveTakesOutOnlyTheGivenIdAndKeepsTheCell) {
  VertexGrid grid = grid_with(1, {{{0, 0, 0}, 1}, {{0.1, 0, 0}, 2}, {{0.2, 0, 0}, 3}});
  grid_remove(grid, {0, 0, 0}, 9);
  EXPECT_EQ(grid_find(grid, {0.05, 0, 0}), 1u);
  grid_remove(grid, {0, 0, 0}, 1);
  EXPECT_EQ(grid_find(grid, {0.05, 0, 0}), 2u);
  grid_remove(grid, {0.2, 0, 0}, 3);
  grid_remove(grid, {0.1, 0, 0}, 2);
  EXPECT_FALSE(grid_find(grid, {0.05, 0, 0}));
  // The emptied cell is reused, and its list keeps insertion order.
  grid_insert(grid, {0.3, 0, 0}, 4);
  grid_insert(grid, {0.05, 0, 0}, 5);
  EXPECT_EQ(grid.cells.size(), 1u);
  EXPECT_EQ(grid_find(grid, {0.1, 0, 0}), 4u);
  grid_remove(grid, {0.3, 0, 0}, 4);
  EXPECT_EQ(grid_find(grid, {0.1, 0, 0}), 5u);
  // Removing from a cell that does not exist changes nothing.
  grid_remove(grid, {50, 50, 50}, 5);
  EXPECT_EQ(grid_find(grid, {0.1, 0, 0}), 5u);
}

TEST(GridTest, ResetEmptiesAndSetsTheTolerance) {
  VertexGrid grid = grid_with(1, {{{0, 0, 0}, 1}});
  grid_reset(grid, 0.25);
  EXPECT_TRUE(grid.cells.empty());
  EXPECT_TRUE(grid.cell_index.empty());
  EXPECT_EQ(grid.inv_cell_size, 2.0);
  EXPECT_EQ(grid.tolerance_sq, 0.0625);
  EXPECT_FALSE(grid_find(grid, {0, 0, 0}));
}

}  // namespace
}  // namespace tessel
