// Planar clusters of one mesh: its triangles gathered into groups whose
// planes agree within an angle and a distance tolerance, with the plane
// record, tolerance set and hash key that the matching of two meshes'
// clusters shares with it.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "bvh/aabb.h"
#include "parallel.h"
#include "predicates/vector.h"
#include "tessel/mesh.h"

namespace tessel {

struct ClusteringOptions {
  std::optional<double> angle;     // radians; 0.001 when unset
  std::optional<double> distance;  // model units; derived from the mesh when unset
  std::optional<Aabb> box;         // when set, only triangles near the box are clustered
};

struct ClusterTolerances {
  double angle = 0;
  double cos_angle = 0;
  double chord = 0;  // distance between two unit vectors `angle` apart
  double plane_tolerance = 0;
  double offset_margin = 0;
  double normal_cell = 0;
  double offset_cell = 0;
};

// l is the longest triangle edge, r the largest distance of a position (or a
// cluster anchor) from the origin.
ClusterTolerances cluster_tolerances(const ClusteringOptions& options, double l, double r);
// The tolerances of one mesh: l its longest triangle edge, r over all positions.
ClusterTolerances mesh_cluster_tolerances(const Mesh& mesh, const ClusteringOptions& options);

inline constexpr std::uint32_t kUnsetTriangle = std::numeric_limits<std::uint32_t>::max();

// The plane of one triangle, its normal turned so that its component of
// largest magnitude is positive (ties to x, then y).
struct ClusterTriangle {
  Point3 normal;
  double offset = 0;
  std::array<Point3, 3> corners;
  double longest_edge = 0;
  std::uint32_t triangle = kUnsetTriangle;
};

struct PlanarCluster {
  std::vector<std::uint32_t> triangles;  // ascending; the first founded the cluster
  std::vector<ClusterTriangle> members;  // one per entry of triangles
  Point3 normal;                         // the founding triangle's plane
  double offset = 0;
  Point3 anchor;  // the founding triangle's first corner
  double longest_edge = 0;
};

// Cells of a plane's normal x, y, z and offset.
struct PlaneCellKey {
  std::array<std::int64_t, 4> cells;
  // Compared member by member: the table lookups compare keys in their
  // innermost loop, where a library call for the whole array costs more.
  friend bool operator==(const PlaneCellKey& a, const PlaneCellKey& b) {
    return a.cells[0] == b.cells[0] && a.cells[1] == b.cells[1] && a.cells[2] == b.cells[2] &&
           a.cells[3] == b.cells[3];
  }
};

struct PlaneCellKeyHash {
  std::size_t operator()(const PlaneCellKey& key) const;
};

// floor(v / s) as i64, saturated at the ends of the range, NaN giving 0.
std::int64_t cell_of(double v, double s);
PlaneCellKey plane_cell_key(Point3 normal, double offset, const ClusterTolerances& tolerances);

// Clears out, then the value's own cell and at most one neighbour cell
// whose border lies within the margin.
void cell_candidates(double value, double cell, double margin, std::vector<std::int64_t>& out);

// The keys of cells a plane may share with a matching plane: 1 to 16 keys
// of the plane itself, its own key first (x outermost, offset innermost,
// own cell before neighbour in each coordinate), then as many of the same
// plane with normal and offset negated. A normal whose two largest
// components have nearly equal size and opposite sign turns canonical
// either way by rounding, so one plane's triangles can carry opposite
// canonical normals; the second set of keys finds them.
std::vector<PlaneCellKey> candidate_keys(Point3 normal, double offset, const ClusterTolerances& tolerances);

// The keys of candidate_keys, in the same order, in a fixed buffer: the
// per-triangle loops ask for them without allocating.
struct CandidateKeys {
  std::array<PlaneCellKey, 32> keys;
  std::size_t size = 0;
  const PlaneCellKey* begin() const { return keys.data(); }
  const PlaneCellKey* end() const { return keys.data() + size; }
};
void fill_candidate_keys(Point3 normal, double offset, const ClusterTolerances& tolerances, CandidateKeys& out);

// A table from plane cell keys to values by open addressing, for the
// per-triangle lookups of the clustering; it is never iterated, so its
// layout has no effect on any result.
template <typename V>
class PlaneCellTable {
 public:
  // Null when the key has no entry.
  V* find(const PlaneCellKey& key) {
    const std::uint32_t value = value_of(key);
    return value == kEmpty ? nullptr : &values_[value];
  }
  const V* find(const PlaneCellKey& key) const {
    const std::uint32_t value = value_of(key);
    return value == kEmpty ? nullptr : &values_[value];
  }

  // Room for that many keys without growing.
  void reserve(std::size_t keys) {
    std::size_t slots = slots_.empty() ? 64 : slots_.size();
    while (2 * keys > slots) slots *= 2;
    if (slots > slots_.size()) rehash(slots);
    values_.reserve(keys);
  }

  // The key's value, a default one inserted when the key has none.
  V& operator[](const PlaneCellKey& key) {
    if (2 * (values_.size() + 1) > slots_.size()) grow();
    std::size_t i = PlaneCellKeyHash{}(key) & mask();
    for (;; i = (i + 1) & mask()) {
      Slot& slot = slots_[i];
      if (slot.value == kEmpty) break;
      if (slot.key == key) return values_[slot.value];
    }
    slots_[i] = {key, static_cast<std::uint32_t>(values_.size())};
    return values_.emplace_back();
  }

 private:
  static constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
  struct Slot {
    PlaneCellKey key;
    std::uint32_t value = kEmpty;
  };

  std::size_t mask() const { return slots_.size() - 1; }

  std::uint32_t value_of(const PlaneCellKey& key) const {
    if (slots_.empty()) return kEmpty;
    for (std::size_t i = PlaneCellKeyHash{}(key) & mask();; i = (i + 1) & mask()) {
      const Slot& slot = slots_[i];
      if (slot.value == kEmpty || slot.key == key) return slot.value;
    }
  }

  void grow() { rehash(slots_.empty() ? 64 : 2 * slots_.size()); }

  void rehash(std::size_t slots) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(slots, Slot{});
    for (const Slot& slot : old) {
      if (slot.value == kEmpty) continue;
      std::size_t i = PlaneCellKeyHash{}(slot.key) & mask();
      while (slots_[i].value != kEmpty) i = (i + 1) & mask();
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;  // a power of two of them, at most half in use
  std::vector<V> values_;
};

// The largest edge length over the mesh's triangles; 0 without triangles.
double mesh_longest_edge(const Mesh& mesh);

// The largest of 0 and value(i) for i in [0, count), NaN values left out,
// found on the pool: the maximum does not depend on the order of the values.
template <typename Value>
double parallel_largest(std::size_t count, Value&& value) {
  constexpr std::size_t kValuesPerTask = 4096;
  const std::vector<double> maxima = parallel_map_runs(count, kValuesPerTask, [&](std::size_t begin, std::size_t end) {
    double m = 0;
    for (std::size_t i = begin; i < end; ++i) m = nan_max(m, value(i));
    return m;
  });
  double m = 0;
  for (const double x : maxima) m = nan_max(m, x);
  return m;
}

// None for a degenerate triangle.
std::optional<ClusterTriangle> make_cluster_triangle(Point3 a, Point3 b, Point3 c);

// Whether the closed corner bounds of the triangle meet the box.
bool triangle_meets_box(const std::array<Point3, 3>& corners, const Aabb& box);

// The plane records the clustering of one mesh starts from: per triangle its
// record (its triangle index set), none for a degenerate triangle or, with a
// box, for one whose bounds miss the box grown by the plane tolerance; and
// the mesh's tolerances.
struct PlaneRecords {
  ClusterTolerances tolerances;
  std::vector<std::optional<ClusterTriangle>> planes;
};

// The mesh must be valid (every vertex index below its position count).
PlaneRecords make_plane_records(const Mesh& mesh, const ClusteringOptions& options);

// The clusters of the records in the order of their founding triangles.
std::vector<PlanarCluster> cluster_plane_records(const PlaneRecords& records);

// Both steps at once. The mesh must be valid.
std::vector<PlanarCluster> cluster_mesh_planes(const Mesh& mesh, const ClusteringOptions& options);

}  // namespace tessel
