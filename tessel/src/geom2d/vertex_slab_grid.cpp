// Slab grid of the ear clipper: insertion, box queries, and the cell index
// with its triangle queries.
#include "geom2d/vertex_slab_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geom2d/slab_index.h"

namespace tessel {
namespace {

struct SlabCell {
  std::uint64_t row;
  std::uint64_t column;
};

SlabCell cell_of(const VertexSlabGrid& grid, double x, double y) {
  return {slab_index(y, grid.min.y, grid.extent.y, grid.cells), slab_index(x, grid.min.x, grid.extent.x, grid.cells)};
}

// The x range of the triangle's part between the heights low and high, or
// an empty range (left > right) when it has none there.
std::pair<double, double> triangle_x_range(const PlaneTriangle& t, double low, double high) {
  double left = std::numeric_limits<double>::infinity();
  double right = -std::numeric_limits<double>::infinity();
  for (int e = 0; e < 3; ++e) {
    Point2 a = t[e];
    Point2 b = t[(e + 1) % 3];
    if (a.y > b.y) std::swap(a, b);
    if (b.y < low || a.y > high) continue;
    // The part of edge a -> b between the heights; its ends bound the range.
    const double dy = b.y - a.y;
    const Point2 d = b - a;
    const Point2 from = a.y < low && dy > 0.0 ? a + d * ((low - a.y) / dy) : a;
    const Point2 to = b.y > high && dy > 0.0 ? a + d * ((high - a.y) / dy) : b;
    left = std::min({left, from.x, to.x});
    right = std::max({right, from.x, to.x});
  }
  return {left, right};
}

bool finite_triangle(const PlaneTriangle& t) {
  return std::all_of(t.begin(), t.end(), [](const Point2& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

// Lists the live vertices of one cell's words, dropping words without any.
void list_cell(VertexSlabGrid& grid, const SlabCell& cell, const Bitset& active, std::vector<std::uint64_t>& out) {
  const Bitset& row = grid.rows[cell.row];
  const Bitset& column = grid.columns[cell.column];
  const std::uint64_t number = cell.row * grid.cells + cell.column;
  std::uint64_t* words = grid.cell_words.data() + grid.cell_start[number];
  std::uint64_t& count = grid.cell_count[number];
  for (std::uint64_t k = 0; k < count;) {
    const std::uint64_t w = words[k];
    const std::uint64_t live = row.word(w) & column.word(w) & active.word(w);
    if (live == 0) {
      words[k] = words[--count];
      continue;
    }
    Bitset::list_word(w, live, out);
    ++k;
  }
  if (grid.moved_words.empty()) return;
  const auto moved = grid.moved_words.find(number);
  if (moved == grid.moved_words.end()) return;
  for (const std::uint64_t w : moved->second) {
    Bitset::list_word(w, row.word(w) & column.word(w) & active.word(w), out);
  }
}

}  // namespace

VertexSlabGrid make_vertex_slab_grid(std::uint64_t n, std::uint64_t cells, Point2 min, Point2 extent) {
  return VertexSlabGrid{std::vector<Bitset>(cells, Bitset(n)),
                        std::vector<Bitset>(cells, Bitset(n)),
                        Bitset(n),
                        Bitset(n),
                        cells,
                        min,
                        extent,
                        {},
                        {},
                        {},
                        {},
                        false};
}

void slab_grid_insert(VertexSlabGrid& grid, std::uint64_t i, double x, double y) {
  const SlabCell cell = cell_of(grid, x, y);
  grid.columns[cell.column].set(i);
  grid.rows[cell.row].set(i);
  if (grid.indexed) grid.moved_words[cell.row * grid.cells + cell.column].push_back(i / 64);
}

void slab_grid_index_cells(VertexSlabGrid& grid, std::span<const Point2> points) {
  // Counting sort of the vertex numbers by cell; within a cell they stay
  // ascending, so equal words come together and are listed once.
  const std::uint64_t cell_total = grid.cells * grid.cells;
  std::vector<std::uint64_t> cell_of_vertex(points.size());
  std::vector<std::uint64_t> start(cell_total + 1, 0);
  for (std::uint64_t i = 0; i < points.size(); ++i) {
    const SlabCell cell = cell_of(grid, points[i].x, points[i].y);
    cell_of_vertex[i] = cell.row * grid.cells + cell.column;
    ++start[cell_of_vertex[i] + 1];
  }
  for (std::uint64_t k = 0; k < cell_total; ++k) start[k + 1] += start[k];
  std::vector<std::uint64_t> words(points.size());
  std::vector<std::uint64_t> count(cell_total, 0);
  for (std::uint64_t i = 0; i < points.size(); ++i) {
    const std::uint64_t cell = cell_of_vertex[i];
    const std::uint64_t w = i / 64;
    if (count[cell] == 0 || words[start[cell] + count[cell] - 1] != w) words[start[cell] + count[cell]++] = w;
  }
  start.pop_back();
  grid.cell_start = std::move(start);
  grid.cell_count = std::move(count);
  grid.cell_words = std::move(words);
  grid.indexed = true;
}

VertexSlabGrid build_vertex_slab_grid(std::span<const Point2> outline, const Box2& box) {
  VertexSlabGrid grid = make_vertex_slab_grid(outline.size(), slab_count(outline.size()), box.min, box.extent());
  for (std::uint64_t i = 0; i < outline.size(); ++i) slab_grid_insert(grid, i, outline[i].x, outline[i].y);
  slab_grid_index_cells(grid, outline);
  return grid;
}

void slab_grid_query(VertexSlabGrid& grid, const Box2& box, const Bitset& active,
                     std::vector<std::uint64_t>& out) {
  grid.row_union.clear();
  grid.column_union.clear();
  const std::uint64_t row_first = slab_index(box.min.y, grid.min.y, grid.extent.y, grid.cells);
  const std::uint64_t row_last = slab_index(box.max.y, grid.min.y, grid.extent.y, grid.cells);
  for (std::uint64_t r = row_first; r <= row_last; ++r) grid.row_union.unite(grid.rows[r]);
  const std::uint64_t column_first = slab_index(box.min.x, grid.min.x, grid.extent.x, grid.cells);
  const std::uint64_t column_last = slab_index(box.max.x, grid.min.x, grid.extent.x, grid.cells);
  for (std::uint64_t c = column_first; c <= column_last; ++c) grid.column_union.unite(grid.columns[c]);
  grid.row_union.intersect(grid.column_union);
  grid.row_union.intersect(active);
  grid.row_union.list(out);
}

void slab_grid_query_triangle(VertexSlabGrid& grid, const PlaneTriangle& t, double reach, const Box2& box,
                              const Bitset& active, std::vector<std::uint64_t>& out) {
  out.clear();
  const SlabCell low_corner = cell_of(grid, box.min.x, box.min.y);
  const SlabCell high_corner = cell_of(grid, box.max.x, box.max.y);
  const double row_height = grid.extent.y / static_cast<double>(grid.cells);
  // Rows are widened by a hundredth of a slab against rounding at their
  // edges, and by `reach`; columns get one slab more on each side. Without
  // finite corners every cell of the box's rows and columns is listed.
  const double margin = 0.01 * row_height + reach;
  const bool shaped = std::isfinite(margin) && finite_triangle(t);
  for (std::uint64_t r = low_corner.row; r <= high_corner.row; ++r) {
    std::uint64_t first = low_corner.column;
    std::uint64_t last = high_corner.column;
    if (shaped) {
      const double low = r == 0 ? -std::numeric_limits<double>::infinity()
                                : grid.min.y + row_height * static_cast<double>(r) - margin;
      const double high = r + 1 == grid.cells ? std::numeric_limits<double>::infinity()
                                              : grid.min.y + row_height * static_cast<double>(r + 1) + margin;
      const auto [left, right] = triangle_x_range(t, low, high);
      if (!(left <= right)) continue;
      const std::uint64_t from = slab_index(left - reach, grid.min.x, grid.extent.x, grid.cells);
      const std::uint64_t to = slab_index(right + reach, grid.min.x, grid.extent.x, grid.cells);
      first = std::max(first, from == 0 ? 0 : from - 1);
      last = std::min(last, to + 1);
    }
    // Most cells an ear crosses lie inside the outline and hold no vertex.
    const std::uint64_t* counts = grid.cell_count.data() + r * grid.cells;
    const bool any_moved = !grid.moved_words.empty();
    for (std::uint64_t c = first; c <= last; ++c) {
      if (counts[c] != 0 || any_moved) list_cell(grid, {r, c}, active, out);
    }
  }
}

}  // namespace tessel
