// The representative planes of an operand cache. Candidates are taken
// largest area first; each looks for an earlier stored plane whose unit
// normal is within cos >= 0.999999995 of its own and whose offset is within
// K = max(1e-7 x position diagonal, 1e-15), among the planes filed under its
// normal cell (normal / 0.001, rounded half up) and the 26 neighbouring cells,
// and takes the first one found, else stores its own plane.
//
// A match lies within 1e-4 of the normal on every axis, so a neighbouring
// cell along an axis can only hold one when the normal lies within 0.1 cells
// of that side; the search skips the other cells, which keeps the order in
// which the remaining cells are visited and so finds the same plane.
#include <algorithm>
#include <cmath>
#include <limits>

#include "cache/operand_cache.h"
#include "grid/integer_map.h"

namespace tessel {
namespace {

constexpr double kCellSize = 0.001;
constexpr double kSameNormal = 0.999999995;
// Wider than the 0.1 cell that a match can lie away, for rounding.
constexpr double kSearchReach = 0.15;

// The integer nearest to y, halves rounded up, saturated; NaN gives 0.
std::int64_t nearest_cell(double y) {
  double r = std::floor(y + 0.5);
  if (r - y > 0.5) r -= 1;
  if (std::isnan(r)) return 0;
  if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

struct Cell {
  std::array<std::int64_t, 3> key;
  std::uint32_t first;  // stored plane indices, linked in insertion order
  std::uint32_t last;
};

// Open addressing over normal cells; only probed and filled.
class CellTable {
 public:
  explicit CellTable(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    slots_.assign(capacity, kFree);
    mask_ = capacity - 1;
    cells_.reserve(expected);
  }

  const Cell* find(const std::array<std::int64_t, 3>& key) const {
    for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
      if (slots_[i] == kFree) return nullptr;
      if (cells_[slots_[i]].key == key) return &cells_[slots_[i]];
    }
  }

  // The cell of the key, created with the plane as its only entry, or null
  // when it already exists.
  Cell* find_or_create(const std::array<std::int64_t, 3>& key, std::uint32_t plane) {
    for (std::size_t i = hash(key) & mask_;; i = (i + 1) & mask_) {
      if (slots_[i] == kFree) {
        slots_[i] = static_cast<std::uint32_t>(cells_.size());
        cells_.push_back({key, plane, plane});
        return nullptr;
      }
      if (cells_[slots_[i]].key == key) return &cells_[slots_[i]];
    }
  }

 private:
  static constexpr std::uint32_t kFree = std::numeric_limits<std::uint32_t>::max();

  static std::uint64_t hash(const std::array<std::int64_t, 3>& key) {
    return splitmix64(static_cast<std::uint64_t>(key[0]) ^
                      splitmix64(static_cast<std::uint64_t>(key[1]) ^ splitmix64(static_cast<std::uint64_t>(key[2]))));
  }

  std::vector<std::uint32_t> slots_;
  std::vector<Cell> cells_;
  std::size_t mask_ = 0;
};

// The triangle's plane by the rule of the plane constructions, from the
// corners as stored.
std::optional<PlaneCandidate> candidate_of(const OperandCache& cache, std::uint32_t t) {
  const Triangle tri = cache.triangle(t);
  const Point3 n = cross(tri.b - tri.a, tri.c - tri.a);
  const double n_sq = length_sq(n);
  if (!(n_sq > 0)) return std::nullopt;
  const double n_len = std::sqrt(n_sq);
  const double longest = longest_edge(tri);
  if (relative_tolerance(1e-7, longest) * longest >= n_len) return std::nullopt;
  const Point3 unit = normalize(n / n_len);
  return PlaneCandidate{t, n_len / 2, Plane{unit, -dot(unit, tri.a)}};
}

double diagonal(const Aabb& box) { return box.is_empty() ? 0 : length(box.max - box.min); }

// The order of the candidates by area, largest first, equal areas in
// candidate order: a strict total order, so sorting the small keys gives the
// order of a stable sort by area.
struct AreaKey {
  double area;
  std::uint32_t candidate;
};

bool before(const AreaKey& a, const AreaKey& b) {
  return a.area > b.area || (!(b.area > a.area) && a.candidate < b.candidate);
}

std::vector<PlaneCandidate> sorted_by_area(const std::vector<PlaneCandidate>& candidates) {
  std::vector<AreaKey> keys(candidates.size());
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = {candidates[i].area, static_cast<std::uint32_t>(i)};
  std::sort(keys.begin(), keys.end(), before);
  std::vector<PlaneCandidate> sorted;
  sorted.reserve(keys.size());
  for (const AreaKey& key : keys) sorted.push_back(candidates[key.candidate]);
  return sorted;
}

}  // namespace

std::vector<PlaneCandidate> collect_triangle_planes(const OperandCache& cache, std::uint32_t begin, std::uint32_t end) {
  std::vector<PlaneCandidate> records;
  for (std::uint32_t t = begin; t < end; ++t) {
    if (auto record = candidate_of(cache, t)) {
      if (records.empty()) records.reserve(4);
      records.push_back(*record);
    }
  }
  return records;
}

std::vector<std::optional<Plane>> build_representative_planes(const OperandCache& cache) {
  const auto count = static_cast<std::uint32_t>(cache.triangle_count());
  const std::vector<PlaneCandidate> candidates = sorted_by_area(collect_triangle_planes(cache, 0, count));
  const double reach = relative_tolerance(1e-7, diagonal(cache.position_bounds));

  std::vector<std::optional<Plane>> result(count);
  std::vector<Plane> stored;
  std::vector<std::uint32_t> next_in_cell;
  stored.reserve(candidates.size());
  next_in_cell.reserve(candidates.size());
  CellTable cells(candidates.size());
  for (const PlaneCandidate& candidate : candidates) {
    const Point3 u = candidate.plane.normal;
    const std::array<double, 3> scaled{u.x / kCellSize, u.y / kCellSize, u.z / kCellSize};
    std::array<std::int64_t, 3> home{}, low{}, high{};
    for (int axis = 0; axis < 3; ++axis) {
      home[axis] = nearest_cell(scaled[axis]);
      low[axis] = std::max(home[axis] - 1, nearest_cell(scaled[axis] - kSearchReach));
      high[axis] = std::min(home[axis] + 1, nearest_cell(scaled[axis] + kSearchReach));
    }
    const Plane* match = nullptr;
    for (std::int64_t i = low[0]; i <= high[0] && !match; ++i) {
      for (std::int64_t j = low[1]; j <= high[1] && !match; ++j) {
        for (std::int64_t k = low[2]; k <= high[2] && !match; ++k) {
          const Cell* cell = cells.find({i, j, k});
          if (!cell) continue;
          for (std::uint32_t s = cell->first;; s = next_in_cell[s]) {
            const Plane& p = stored[s];
            if (dot(p.normal, u) >= kSameNormal && std::fabs(p.d - candidate.plane.d) <= reach) {
              match = &p;
              break;
            }
            if (s == cell->last) break;
          }
        }
      }
    }
    if (match) {
      result[candidate.triangle] = *match;
      continue;
    }
    const auto index = static_cast<std::uint32_t>(stored.size());
    stored.push_back(candidate.plane);
    next_in_cell.push_back(index);
    if (Cell* cell = cells.find_or_create(home, index)) {
      next_in_cell[cell->last] = index;
      cell->last = index;
    }
    result[candidate.triangle] = candidate.plane;
  }
  return result;
}

// The build runs on the thread that asks first and uses no pool: a pool
// thread waiting for a task of its own may take up another clip task, which
// would ask for the table again from inside the one-time initialisation.
const std::vector<std::optional<Plane>>& get_representative_planes(const OperandCache& cache) {
  RepresentativePlanesCell& cell = *cache.representative_planes;
  std::call_once(cell.once, [&] { cell.planes = build_representative_planes(cache); });
  return cell.planes;
}

}  // namespace tessel
