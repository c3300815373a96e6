// The spatial hash through which the triangle structure welds vertices: a
// uniform grid of cubic cells with edge 2t, each cell known only by a 31-bit
// key hashed from its integer coordinates. Cells whose keys collide share one
// entry list; the exact distance test still answers only entries within t.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "grid/integer_map.h"
#include "tessel/mesh.h"

namespace tessel {

struct GridEntry {
  Point3 position;  // the welded vertex's position at insertion
  std::uint32_t vertex = 0;  // its welded id
};

// One cell's entry list, in insertion order, threaded through the grid's
// entry pool so that a new cell costs no allocation of its own.
struct GridCell {
  std::uint32_t first = kNoEntry;
  std::uint32_t last = kNoEntry;
  static constexpr std::uint32_t kNoEntry = 0xffffffffu;
};

struct VertexGrid {
  std::vector<GridCell> cells;  // one per cell key in use, in order of first use
  IntegerMap<std::uint32_t, std::uint32_t> cell_index;  // cell key -> position in cells
  double inv_cell_size = 0;  // 1 / (2t)
  double tolerance_sq = 0;  // t^2
  // The entries of all cells; next links each entry to the following one of
  // its cell. Removed entries stay here, unlinked, until the next reset.
  std::vector<GridEntry> entries;
  std::vector<std::uint32_t> next;
};

// The cell key of integral cell coordinates (which may be huge or not
// finite: they only make cells share keys).
std::uint32_t cell_key(double cx, double cy, double cz);

// The cell coordinate of a scaled coordinate s: floor(s), rounded half up;
// a non-finite s stays as it is. (Adding the rounding as 0 or 1 keeps the
// hot welding loop free of a branch it would mispredict half the time; it
// turns a -0 into 0, which names the same cell.)
inline double cell_coordinate(double s) {
  if (!std::isfinite(s)) return s;
  const double f = std::floor(s);
  return f + static_cast<double>(s - f >= 0.5);
}

void grid_reset(VertexGrid& grid, double tolerance);

// The key of the cell that holds p, under which grid_insert files it.
std::uint32_t own_cell_key(const VertexGrid& grid, Point3 p);

// The keys of the eight cells grid_find searches for p, in its search order
// (the own cell first); colliding cells repeat a key.
std::array<std::uint32_t, 8> search_cell_keys(const VertexGrid& grid, Point3 p);

// grid_find's test of an entry at q for a point p: strictly within the
// tolerance, and false for a NaN distance.
inline bool within_tolerance(const VertexGrid& grid, Point3 p, Point3 q) {
  const double dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return dx * dx + dy * dy + dz * dz < grid.tolerance_sq;
}

// The welded id of the first entry, in the 8-cell search order, strictly
// closer to p than the tolerance; not necessarily the nearest one.
std::optional<std::uint32_t> grid_find(const VertexGrid& grid, Point3 p);

// Remembers where the lists of recently found cell keys are, so that a run
// of lookups that keeps coming back to the same cells (welding the repeated
// corners of a mesh) skips probing the large cell index. A cell's list
// number never changes until the grid is reset; a cache serves one grid
// between two resets.
class GridCellCache {
 public:
  static constexpr std::uint32_t kNone = 0xffffffffu;

  // The list number of the key, or kNone when it is not remembered.
  std::uint32_t find(std::uint32_t key) const {
    const Slot& slot = slots_[key & kMask];
    return slot.key == key ? slot.cell : kNone;
  }
  void remember(std::uint32_t key, std::uint32_t cell) { slots_[key & kMask] = {key, cell}; }

 private:
  static constexpr std::uint32_t kMask = (1u << 14) - 1;
  struct Slot {
    std::uint32_t key = 0;
    std::uint32_t cell = kNone;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(kMask + 1);
};

// grid_find and grid_insert for the welding loop, given p's own cell key
// (own_cell_key, worked out ahead for all points at once): they look up, and
// remember, the own cell's list through the cache, and the find answers
// GridCellCache::kNone for none, which keeps the hot loop free of optionals.
std::uint32_t grid_find_cached(const VertexGrid& grid, Point3 p, std::uint32_t own_key, GridCellCache& cache);
void grid_insert_cached(VertexGrid& grid, Point3 p, std::uint32_t own_key, std::uint32_t vertex, GridCellCache& cache);

// A hint that grid_find_cached follows soon for a point of the given own
// cell key: starts loading the first entry of its list, when the cache knows
// where that list is.
void grid_prefetch_cached(const VertexGrid& grid, std::uint32_t own_key, const GridCellCache& cache);

void grid_insert(VertexGrid& grid, Point3 p, std::uint32_t vertex);

// p must be the position the vertex was inserted with.
void grid_remove(VertexGrid& grid, Point3 p, std::uint32_t vertex);

}  // namespace tessel
