// The representative planes of an operand cache. Candidates are taken
// largest area first; each looks for an earlier stored plane whose unit
// normal is within cos >= 0.999999995 of its own and whose offset is within
// K = max(1e-7 x position diagonal, 1e-15) and which passes within 2 K of
// each of its corners, among the planes filed under its normal cell (normal /
// 0.001, rounded half up) and the 26 neighbouring cells, and takes the first
// one found, else stores its own plane. The offsets compare the planes at the
// origin only: where the origin lies along their normals, planes a little
// apart in direction have offsets within K and lie well apart at a triangle
// far from the one that stored the plane (two triangles of one gable face
// with single-precision corners, 11,000 apart: 4.4e-3 at the corners, 3.6 K),
// and a cut by that plane then misses the triangle's own edge by that much
// over a cut across it (a crack of 0.017 where a wall meets the gable).
//
// A match lies within 1e-4 of the normal on every axis, so a neighbouring
// cell along an axis can only hold one when the normal lies within 0.1 cells
// of that side; the search skips the other cells, which keeps the order in
// which the remaining cells are visited and so finds the same plane.
//
// Within a normal cell the stored planes are filed further by offset, in
// slots of 64 K (offset / 64 K, rounded down): a match's offset lies within K
// of the candidate's, so the search reads the one or two slots that the
// offsets within 1.5 K of the candidate's fall in, and takes the earliest
// stored plane that matches among them, which is the one the cell's whole
// list in storing order gives first. Many parallel faces (the sides of a
// plate's hundreds of cylinders, which share 16 normals) then no longer make
// every candidate read every plane stored under its normal, which grew with
// the square of the holes.
//
// Only the decision sweep depends on the candidates before it and runs on one
// thread. The candidates are prepared on the data-parallel pool, run by run
// of triangles, each with its plane, home cell and the neighbouring cells its
// search reaches; a radix sort orders them by area, they are gathered in
// that order on the pool, and the result table is filled from the sweep's
// choices on the pool again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "cache/operand_cache.h"
#include "grid/integer_map.h"
#include "parallel.h"

namespace tessel {
namespace {

constexpr double kCellSize = 0.001;
constexpr double kSameNormal = 0.999999995;
// Wider than the 0.1 cell that a match can lie away, for rounding.
constexpr double kSearchReach = 0.15;
// How far, in K, a stored plane may pass from a candidate's corners: a small
// flat face rounded to single precision (a sphere's polar cap) has corners
// up to about 7 K off its largest triangle's plane; most lie within 2 K and
// share it, the few beyond keep their own planes, and the results stay
// closed (at 1 K they did not). The gable above lay 3.6 K off.
constexpr double kCornerReach = 2;

// floor(v) for |v| < 2^62: the truncation, one lower when it lies above v.
double floor_of_small(double v) {
  const auto t = static_cast<std::int64_t>(v);
  const auto r = static_cast<double>(t);
  return r > v ? r - 1 : r;
}

// The integer nearest to y, halves rounded up, saturated; NaN gives 0.
std::int64_t nearest_cell(double y) {
  // The cells of unit normals, and any |y| below 2^61, take the exact floor
  // of small values, which is cheaper than a call of std::floor.
  double r = std::fabs(y) < 0x1p61 ? floor_of_small(y + 0.5) : std::floor(y + 0.5);
  if (r - y > 0.5) r -= 1;
  if (std::isnan(r)) return 0;
  if (r >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// The normal cell and the offset slot.
using SweepCellKey = std::array<std::int64_t, 4>;

bool same_key(const SweepCellKey& a, const SweepCellKey& b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// Offset slots are this many K wide: wide enough that a search mostly reads
// one slot.
constexpr double kSlotWidth = 64;
// The search reads the slots of the offsets within this many K of the
// candidate's: more than the K of a match and its rounding.
constexpr double kSlotReach = 1.5;

// floor(q) saturated to the 64-bit range, NaN giving 0: monotonic in q
// (NaN aside), which is all the slots need.
std::int64_t slot_floor(double q) {
  if (std::isnan(q)) return 0;
  if (q >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (q <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::fabs(q) < 0x1p61 ? floor_of_small(q) : std::floor(q));
}

// The offset slots of a plane's offset d, and the first and last slot of the
// offsets within kSlotReach K of d: every offset e with |e - d| <= 1.5 K
// exactly has fl(d - 1.5 K) <= e <= fl(d + 1.5 K), rounding being
// monotonic, so its slot lies between those two. A match satisfies
// fl(|e - d|) <= K, so |e - d| <= K (1 + 2^-52). Without a finite slot
// width (an empty or unbounded operand) every plane takes slot 0.
struct OffsetSlots {
  double width = 0;
  double reach = 0;

  std::int64_t slot(double d) const { return width > 0 ? slot_floor(d / width) : 0; }
  std::int64_t low(double d) const { return width > 0 ? slot_floor((d - reach) / width) : 0; }
  std::int64_t high(double d) const { return width > 0 ? slot_floor((d + reach) / width) : 0; }
};

OffsetSlots offset_slots(double k) {
  OffsetSlots slots;
  const double width = kSlotWidth * k;
  if (std::isfinite(width) && width > 0) {
    slots.width = width;
    slots.reach = kSlotReach * k;
  }
  return slots;
}

struct SweepCell {
  SweepCellKey key;
  std::uint32_t first;  // stored plane indices, linked in insertion order
  std::uint32_t last;
};

// Open addressing over normal cells; only probed and filled. A slot holds
// the cell's index plus one in its low half and the high half of the key's
// hash in its high half, so that a probe passing other cells' slots rarely
// reads their keys; 0 marks a free slot.
class CellTable {
 public:
  explicit CellTable(std::size_t expected) {
    std::size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    slots_.assign(capacity, kFree);
    mask_ = capacity - 1;
    cells_.reserve(expected);
  }

  const SweepCell* find(const SweepCellKey& key) const {
    const std::uint64_t h = hash(key);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const std::uint64_t slot = slots_[i];
      if (slot == kFree) return nullptr;
      if (holds(slot, h, key)) return &cells_[cell_index(slot)];
    }
  }

  // Starts loading the slot where a search for the key begins.
  void prefetch(const SweepCellKey& key) const { __builtin_prefetch(&slots_[hash(key) & mask_]); }

  // The cell of the key, created with the plane as its only entry, or null
  // when it already exists.
  SweepCell* find_or_create(const SweepCellKey& key, std::uint32_t plane) {
    const std::uint64_t h = hash(key);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const std::uint64_t slot = slots_[i];
      if (slot == kFree) {
        slots_[i] = (h & kHighHalf) | (cells_.size() + 1);
        cells_.push_back({key, plane, plane});
        return nullptr;
      }
      if (holds(slot, h, key)) return &cells_[cell_index(slot)];
    }
  }

 private:
  static constexpr std::uint64_t kFree = 0;
  static constexpr std::uint64_t kHighHalf = 0xffffffff00000000ULL;

  static std::uint64_t hash(const SweepCellKey& key) {
    // The slot enters by a multiplication by an odd constant, which keeps
    // neighbouring slots apart before the mixing.
    return splitmix64(static_cast<std::uint64_t>(key[0]) ^
                      splitmix64(static_cast<std::uint64_t>(key[1]) ^
                                 splitmix64(static_cast<std::uint64_t>(key[2]) ^
                                            static_cast<std::uint64_t>(key[3]) * 0x9e3779b97f4a7c15ULL)));
  }
  static std::size_t cell_index(std::uint64_t slot) { return static_cast<std::size_t>((slot & ~kHighHalf) - 1); }
  bool holds(std::uint64_t slot, std::uint64_t h, const SweepCellKey& key) const {
    return (slot & kHighHalf) == (h & kHighHalf) && same_key(cells_[cell_index(slot)].key, key);
  }

  std::vector<std::uint64_t> slots_;
  std::vector<SweepCell> cells_;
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

// Whether the plane passes within reach of each corner of the triangle.
bool passes_near_corners(const Plane& p, const Triangle& tri, double reach) {
  return std::fabs(dot(p.normal, tri.a) + p.d) <= reach && std::fabs(dot(p.normal, tri.b) + p.d) <= reach &&
         std::fabs(dot(p.normal, tri.c) + p.d) <= reach;
}

double box_diagonal(const Aabb& box) { return box.is_empty() ? 0 : length(box.max - box.min); }

// Triangles per task of the candidate collection.
constexpr std::uint32_t kCandidateTrianglesPerTask = 1024;

// One candidate as the sweep reads it: its plane, area and triangle, its
// home normal cell and, per axis, the first and last cell of its search
// relative to home, and the first offset slot of its search, the number of
// slots after that one, and its own slot relative to the first.
struct SweepRecord {
  Plane plane;
  std::array<std::int64_t, 3> home;
  double area;
  std::int64_t first_slot;
  std::uint32_t triangle;
  std::array<std::int8_t, 3> low;
  std::array<std::int8_t, 3> high;
  std::uint8_t slots_after;
  std::uint8_t own_slot;
};

SweepRecord sweep_record(const PlaneCandidate& candidate, const OffsetSlots& slots) {
  SweepRecord record{candidate.plane, {}, candidate.area, 0, static_cast<std::uint32_t>(candidate.triangle), {}, {},
                     0, 0};
  // The slots are monotonic in the offset, so the own slot lies between the
  // first and the last. Those lie 3/64 slot apart before rounding, which
  // adds a few slots at most, where the offset spans 2^50 slots.
  const double d = candidate.plane.d;
  record.first_slot = slots.low(d);
  record.slots_after = static_cast<std::uint8_t>(slots.high(d) - record.first_slot);
  record.own_slot = static_cast<std::uint8_t>(slots.slot(d) - record.first_slot);
  const Point3 u = candidate.plane.normal;
  const std::array<double, 3> scaled{u.x / kCellSize, u.y / kCellSize, u.z / kCellSize};
  for (int axis = 0; axis < 3; ++axis) {
    const std::int64_t home = nearest_cell(scaled[axis]);
    // A unit normal's cell lies within 1000 of 0, so home - 1 and home + 1
    // do not overflow and the bounds lie within one cell of home.
    const std::int64_t low = std::max(home - 1, nearest_cell(scaled[axis] - kSearchReach));
    const std::int64_t high = std::min(home + 1, nearest_cell(scaled[axis] + kSearchReach));
    record.home[axis] = home;
    record.low[axis] = static_cast<std::int8_t>(low - home);
    record.high[axis] = static_cast<std::int8_t>(high - home);
  }
  return record;
}

// The records of the candidates, run by run of triangles, and the list of
// them all in triangle order.
struct SweepRecords {
  std::vector<std::vector<SweepRecord>> runs;
  std::vector<const SweepRecord*> all;
};

SweepRecords collect_sweep_records(const OperandCache& cache, const OffsetSlots& slots) {
  const auto count = static_cast<std::uint32_t>(cache.triangle_count());
  const std::size_t tasks = (std::size_t{count} + kCandidateTrianglesPerTask - 1) / kCandidateTrianglesPerTask;
  SweepRecords records;
  records.runs = parallel_map_indexed(tasks, [&](std::size_t task) {
    const auto begin = static_cast<std::uint32_t>(task * kCandidateTrianglesPerTask);
    const std::vector<PlaneCandidate> candidates =
        collect_triangle_planes(cache, begin, std::min(count, begin + kCandidateTrianglesPerTask));
    std::vector<SweepRecord> run;
    run.reserve(candidates.size());
    for (const PlaneCandidate& candidate : candidates) run.push_back(sweep_record(candidate, slots));
    return run;
  });
  std::vector<std::size_t> offsets(tasks + 1, 0);
  for (std::size_t task = 0; task < tasks; ++task) offsets[task + 1] = offsets[task] + records.runs[task].size();
  records.all.resize(offsets[tasks]);
  parallel_for_indexed(tasks, [&](std::size_t task) {
    const std::vector<SweepRecord>& run = records.runs[task];
    for (std::size_t i = 0; i < run.size(); ++i) records.all[offsets[task] + i] = &run[i];
  });
  return records;
}

// Up to this many records are ordered by a stable sort.
constexpr std::size_t kDirectSortMaximum = 256;

// The order of the records by area, largest first, equal areas in record
// order: the order of a stable sort by area. An area is positive or +0 and
// never NaN, so its bits order like its value; a stable radix sort by the
// complemented bits, 11 bits a pass from the lowest, gives that order.
std::vector<std::uint32_t> order_by_area(const std::vector<const SweepRecord*>& records) {
  const std::size_t n = records.size();
  // A few records (an operand of a few parts) are sorted directly: the
  // radix sort's counts would cost more than the sort.
  if (n <= kDirectSortMaximum) {
    std::vector<std::uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return records[a]->area > records[b]->area; });
    return order;
  }
  constexpr int kDigitBits = 11;
  constexpr int kPasses = 6;  // 66 bits cover the 64 of the key
  constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
  std::vector<std::uint64_t> keys(n);
  std::vector<std::array<std::uint32_t, kBuckets>> counts(kPasses);
  for (auto& c : counts) c.fill(0);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t bits;
    std::memcpy(&bits, &records[i]->area, sizeof bits);
    keys[i] = ~bits;
    for (int pass = 0; pass < kPasses; ++pass) ++counts[pass][(keys[i] >> (pass * kDigitBits)) & (kBuckets - 1)];
  }
  std::vector<std::uint32_t> order(n), scratch(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
  for (int pass = 0; pass < kPasses; ++pass) {
    const auto& c = counts[pass];
    // A pass whose digit is the same for every key leaves the order as it is.
    if (n == 0 || c[(keys[0] >> (pass * kDigitBits)) & (kBuckets - 1)] == n) continue;
    std::array<std::uint32_t, kBuckets> next{};
    for (std::size_t b = 1; b < kBuckets; ++b) next[b] = next[b - 1] + c[b - 1];
    for (const std::uint32_t i : order) scratch[next[(keys[i] >> (pass * kDigitBits)) & (kBuckets - 1)]++] = i;
    order.swap(scratch);
  }
  return order;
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
  const double reach = relative_tolerance(1e-7, box_diagonal(cache.position_bounds));
  const SweepRecords collected = collect_sweep_records(cache, offset_slots(reach));
  const std::vector<std::uint32_t> order = order_by_area(collected.all);
  // The records in sweep order, gathered on the pool, so that the sweep
  // reads them one after another.
  std::vector<SweepRecord> ranked(order.size());
  parallel_for_runs(order.size(), kCandidateTrianglesPerTask,
                    [&](std::size_t rank) { ranked[rank] = *collected.all[order[rank]]; });

  // The sweep lists, per rank, the stored plane its candidate takes; the
  // result is filled from that list afterwards, on the pool.
  std::vector<std::uint32_t> taken(ranked.size());
  std::vector<Plane> stored;
  std::vector<std::uint32_t> next_in_cell;
  stored.reserve(ranked.size());
  next_in_cell.reserve(ranked.size());
  CellTable cells(ranked.size());
  // The slots of the cells a record searches lie in scattered places: they
  // are loaded a few ranks ahead.
  constexpr std::size_t kSlotLookAhead = 4;
  for (std::size_t rank = 0; rank < ranked.size(); ++rank) {
    if (rank + kSlotLookAhead < ranked.size()) {
      const SweepRecord& ahead = ranked[rank + kSlotLookAhead];
      for (std::int64_t i = ahead.low[0]; i <= ahead.high[0]; ++i) {
        for (std::int64_t j = ahead.low[1]; j <= ahead.high[1]; ++j) {
          for (std::int64_t k = ahead.low[2]; k <= ahead.high[2]; ++k) {
            for (std::uint32_t slot = 0; slot <= ahead.slots_after; ++slot) {
              cells.prefetch({ahead.home[0] + i, ahead.home[1] + j, ahead.home[2] + k, ahead.first_slot + slot});
            }
          }
        }
      }
    }
    const SweepRecord& entry = ranked[rank];
    const Point3 u = entry.plane.normal;
    const std::array<std::int64_t, 3>& home = entry.home;
    constexpr std::uint32_t kNoMatch = std::numeric_limits<std::uint32_t>::max();
    std::uint32_t match = kNoMatch;
    for (std::int64_t i = home[0] + entry.low[0]; i <= home[0] + entry.high[0] && match == kNoMatch; ++i) {
      for (std::int64_t j = home[1] + entry.low[1]; j <= home[1] + entry.high[1] && match == kNoMatch; ++j) {
        for (std::int64_t k = home[2] + entry.low[2]; k <= home[2] + entry.high[2] && match == kNoMatch; ++k) {
          // The earliest match of the cell, over its slots in reach; a slot's
          // planes are listed in storing order.
          for (std::uint32_t slot = 0; slot <= entry.slots_after; ++slot) {
            if (const SweepCell* cell = cells.find({i, j, k, entry.first_slot + slot})) {
              for (std::uint32_t s = cell->first; s < match; s = next_in_cell[s]) {
                const Plane& p = stored[s];
                if (dot(p.normal, u) >= kSameNormal && std::fabs(p.d - entry.plane.d) <= reach &&
                    passes_near_corners(p, cache.triangle(entry.triangle), kCornerReach * reach)) {
                  match = s;
                  break;
                }
                if (s == cell->last) break;
              }
            }
          }
        }
      }
    }
    if (match != kNoMatch) {
      taken[rank] = match;
      continue;
    }
    const auto index = static_cast<std::uint32_t>(stored.size());
    stored.push_back(entry.plane);
    next_in_cell.push_back(index);
    if (SweepCell* cell = cells.find_or_create({home[0], home[1], home[2], entry.first_slot + entry.own_slot}, index)) {
      next_in_cell[cell->last] = index;
      cell->last = index;
    }
    taken[rank] = index;
  }
  std::vector<std::optional<Plane>> result(cache.triangle_count());
  parallel_for_runs(ranked.size(), kCandidateTrianglesPerTask,
                    [&](std::size_t rank) { result[ranked[rank].triangle] = stored[taken[rank]]; });
  return result;
}

// The build runs on the thread that asks first, isolated: while it waits for
// its own tasks on the pool it takes up no other task, such as another clip
// task that would ask for the table again from inside the one-time
// initialisation.
const std::vector<std::optional<Plane>>& get_representative_planes(const OperandCache& cache) {
  RepresentativePlanesCell& cell = *cache.representative_planes;
  std::call_once(cell.once, [&] { run_isolated([&] { cell.planes = build_representative_planes(cache); }); });
  return cell.planes;
}

}  // namespace tessel
