// The welding grid: cell coordinates, cell keys, the 8-cell search.
#include "grid/vertex_grid.h"

#include <array>
#include <cmath>

namespace tessel {

namespace {

constexpr std::uint32_t kMultiplierX = 0x8da6b343u;
constexpr std::uint32_t kMultiplierY = 0xd8163841u;
constexpr std::uint32_t kMultiplierZ = 0xcb1ab31fu;
constexpr std::uint32_t kKeyMask = 0x7fffffffu;

// An integral coordinate modulo 2^32 as an unsigned integer (-1 becomes
// 4294967295); coordinates beyond the range of int64 go the long way.
std::uint32_t wrap_to_u32(double c) {
  if (std::fabs(c) < 0x1p62) return static_cast<std::uint32_t>(static_cast<std::int64_t>(c));
  double r = std::fmod(c, 0x1p32);
  if (r < 0) r += 0x1p32;
  return static_cast<std::uint32_t>(r);
}

std::uint32_t axis_hash(double c, std::uint32_t multiplier) {
  if (!std::isfinite(c)) return 0;
  return wrap_to_u32(c) * multiplier;
}

// cell_key, here for the welding loops' own-cell keys to inline.
inline std::uint32_t hash_cell(double cx, double cy, double cz) {
  return (axis_hash(cx, kMultiplierX) ^ axis_hash(cy, kMultiplierY) ^ axis_hash(cz, kMultiplierZ)) & kKeyMask;
}

// The own and the neighbour cell coordinate of one axis: the neighbour lies
// on the side of the point within its cell.
std::array<double, 2> own_and_neighbour(double coordinate, double inv_cell_size) {
  const double s = coordinate * inv_cell_size;
  const double c = cell_coordinate(s);
  return {c, s >= c ? c + 1 : c - 1};
}

// Cell i takes the neighbour on x, y and z where bit 2, 1 and 0 of i is
// set, which is the search order; cell 0 is the own cell.
std::array<std::uint32_t, 8> keys_in_search_order(std::array<std::uint32_t, 2> hxs, std::array<std::uint32_t, 2> hys,
                                                  std::array<std::uint32_t, 2> hzs) {
  std::array<std::uint32_t, 8> keys{};
  for (int i = 0; i < 8; ++i) keys[i] = (hxs[(i >> 2) & 1] ^ hys[(i >> 1) & 1] ^ hzs[i & 1]) & kKeyMask;
  return keys;
}

constexpr std::uint32_t kNotFound = 0xffffffffu;
static_assert(GridCellCache::kNone == kNotFound && IntegerMap<std::uint32_t, std::uint32_t>::kAbsent == kNotFound);

// Walks one cell's list for the first entry strictly within the tolerance;
// kNotFound when there is none.
std::uint32_t first_within(const VertexGrid& grid, std::uint32_t cell, Point3 p) {
  for (std::uint32_t e = grid.cells[cell].first; e != GridCell::kNoEntry; e = grid.next[e]) {
    if (within_tolerance(grid, p, grid.entries[e].position)) return grid.entries[e].vertex;
  }
  return kNotFound;
}

// The search of grid_find for p, whose own cell key is given; own_cell
// answers the list number of that key (or kNotFound), which is searched
// first. The own cell answers most lookups of a mesh with shared corners, so
// the neighbours' keys are only computed when it does not.
template <typename OwnCell>
std::uint32_t search(const VertexGrid& grid, Point3 p, std::uint32_t own_key, OwnCell&& own_cell) {
  if (grid.cell_index.empty()) return kNotFound;
  const std::uint32_t own = own_cell(own_key);
  if (own != kNotFound) {
    const std::uint32_t found = first_within(grid, own, p);
    if (found != kNotFound) return found;
  }
  const std::array<std::uint32_t, 8> keys = search_cell_keys(grid, p);
  // The probes of all seven neighbours are started before the first is read.
  for (int i = 1; i < 8; ++i) grid.cell_index.prefetch(keys[i]);
  for (int i = 1; i < 8; ++i) {
    const std::uint32_t cell = grid.cell_index.find_or_absent(keys[i]);
    if (cell == kNotFound) continue;
    const std::uint32_t found = first_within(grid, cell, p);
    if (found != kNotFound) return found;
  }
  return kNotFound;
}

std::optional<std::uint32_t> answer(std::uint32_t found) {
  if (found == kNotFound) return std::nullopt;
  return found;
}

// Appends the entry to the list of the given cell (kNotFound: a new list
// for the key) and answers the list's number.
std::uint32_t append_entry(VertexGrid& grid, std::uint32_t key, std::uint32_t cell, Point3 p, std::uint32_t vertex) {
  const auto entry = static_cast<std::uint32_t>(grid.entries.size());
  grid.entries.push_back({p, vertex});
  grid.next.push_back(GridCell::kNoEntry);
  if (cell == kNotFound) {
    cell = static_cast<std::uint32_t>(grid.cells.size());
    grid.cell_index.insert(key, cell);
    grid.cells.emplace_back();
  }
  GridCell& list = grid.cells[cell];
  if (list.last == GridCell::kNoEntry) {
    list.first = entry;
  } else {
    grid.next[list.last] = entry;
  }
  list.last = entry;
  return cell;
}

}  // namespace

std::uint32_t cell_key(double cx, double cy, double cz) { return hash_cell(cx, cy, cz); }

std::uint32_t own_cell_key(const VertexGrid& grid, Point3 p) {
  return hash_cell(cell_coordinate(p.x * grid.inv_cell_size), cell_coordinate(p.y * grid.inv_cell_size),
                   cell_coordinate(p.z * grid.inv_cell_size));
}

std::array<std::uint32_t, 8> search_cell_keys(const VertexGrid& grid, Point3 p) {
  const auto xs = own_and_neighbour(p.x, grid.inv_cell_size);
  const auto ys = own_and_neighbour(p.y, grid.inv_cell_size);
  const auto zs = own_and_neighbour(p.z, grid.inv_cell_size);
  return keys_in_search_order({axis_hash(xs[0], kMultiplierX), axis_hash(xs[1], kMultiplierX)},
                              {axis_hash(ys[0], kMultiplierY), axis_hash(ys[1], kMultiplierY)},
                              {axis_hash(zs[0], kMultiplierZ), axis_hash(zs[1], kMultiplierZ)});
}

void grid_reset(VertexGrid& grid, double tolerance) {
  grid.cells.clear();
  grid.cell_index.clear();
  grid.entries.clear();
  grid.next.clear();
  grid.inv_cell_size = 1 / (tolerance + tolerance);
  grid.tolerance_sq = tolerance * tolerance;
}

std::optional<std::uint32_t> grid_find(const VertexGrid& grid, Point3 p) {
  if (grid.cell_index.empty()) return std::nullopt;
  return answer(search(grid, p, own_cell_key(grid, p),
                       [&](std::uint32_t key) { return grid.cell_index.find_or_absent(key); }));
}

std::uint32_t grid_find_cached(const VertexGrid& grid, Point3 p, std::uint32_t own_key, GridCellCache& cache) {
  return search(grid, p, own_key, [&](std::uint32_t key) {
    std::uint32_t cell = cache.find(key);
    if (cell != kNotFound) return cell;
    cell = grid.cell_index.find_or_absent(key);
    if (cell != kNotFound) cache.remember(key, cell);
    return cell;
  });
}

void grid_prefetch_cached(const VertexGrid& grid, std::uint32_t own_key, const GridCellCache& cache) {
  const std::uint32_t cell = cache.find(own_key);
  if (cell == kNotFound) return;
  const std::uint32_t first = grid.cells[cell].first;
  if (first != GridCell::kNoEntry) __builtin_prefetch(&grid.entries[first]);
}

void grid_insert(VertexGrid& grid, Point3 p, std::uint32_t vertex) {
  const std::uint32_t key = own_cell_key(grid, p);
  append_entry(grid, key, grid.cell_index.find_or_absent(key), p, vertex);
}

void grid_insert_cached(VertexGrid& grid, Point3 p, std::uint32_t key, std::uint32_t vertex, GridCellCache& cache) {
  std::uint32_t cell = cache.find(key);
  if (cell == kNotFound) cell = grid.cell_index.find_or_absent(key);
  cache.remember(key, append_entry(grid, key, cell, p, vertex));
}

void grid_remove(VertexGrid& grid, Point3 p, std::uint32_t vertex) {
  if (grid.cell_index.empty()) return;
  const auto cell = grid.cell_index.find(own_cell_key(grid, p));
  if (!cell) return;
  GridCell& list = grid.cells[*cell];
  std::uint32_t previous = GridCell::kNoEntry;
  for (std::uint32_t e = list.first; e != GridCell::kNoEntry; previous = e, e = grid.next[e]) {
    if (grid.entries[e].vertex != vertex) continue;
    const std::uint32_t following = grid.next[e];
    if (previous == GridCell::kNoEntry) {
      list.first = following;
    } else {
      grid.next[previous] = following;
    }
    if (list.last == e) list.last = previous;
    return;
  }
}

}  // namespace tessel
