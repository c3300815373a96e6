// Planar clustering of one mesh by a hash index of founding planes.
#include "coplanar_clustering/planar_clusters.h"

#include <algorithm>
#include <cmath>

#include "coplanar_clustering/plane_cell_index.h"
#include "parallel.h"
#include "predicates/vector.h"
#include "seeded_hash.h"

namespace tessel {

// Gathers a mesh's triangles into clusters lying on nearly one plane. Tolerances derived from the
// mesh's size set both the cell widths of a hash grid over normal and offset and the final
// acceptance test, so they travel with the plane records. Planes are made first, independently per
// triangle; clustering then files each under its own cell, searches nearby cells on the pool for
// earlier triangles that would take it, and settles membership in one sequential sweep. The sweep
// relies on records being in ascending triangle order.
ClusterTolerances cluster_tolerances(const ClusteringOptions& options, double l, double r) {
  ClusterTolerances t;
  t.angle = options.angle.value_or(0.001);
  t.cos_angle = std::cos(t.angle);
  t.chord = 2 * std::sin(t.angle / 2);
  const double distance = options.distance.value_or(std::max(2e-5 * l, 1e-15));
  const double floor = 5 * std::max(1e-7 * l, 1e-15);
  // With l = 10 the default distance is 2e-4 and the floor 5e-6, so the default stands; a
  // requested 1e-6 would be raised to 5e-6.
  t.plane_tolerance = distance > floor ? distance : floor;  // a NaN distance yields the floor
  // An offset is -dot(normal, point), so tilting the normal by the angle shifts it in proportion
  // to the distance from the origin: angle 0.001 and r = 100 give a margin of 0.2.
  t.offset_margin = std::max(2 * t.angle * r, t.plane_tolerance);
  // Cells eight margins wide keep a value from being within the margin of both borders at once,
  // which is why cells_near needs one neighbour at most.
  t.normal_cell = 8 * t.chord;
  t.offset_cell = 8 * t.offset_margin;
  return t;
}

ClusterTolerances mesh_cluster_tolerances(const Mesh& mesh, const ClusteringOptions& options) {
  const double r = parallel_largest(mesh.positions.size(), [&mesh](std::size_t i) { return length(mesh.positions[i]); });
  return cluster_tolerances(options, mesh_longest_edge(mesh), r);
}

std::size_t PlaneCellKeyHash::operator()(const PlaneCellKey& key) const {
  std::uint64_t h = 0;
  for (const std::int64_t c : key.cells) h = SeededHash::mix(h ^ static_cast<std::uint64_t>(c));
  return static_cast<std::size_t>(h);
}

std::int64_t cell_of(double v, double s) {
  const double k = std::floor(v / s);
  // NaN fails both range tests below and would reach the cast, which is undefined for it.
  if (std::isnan(k)) return 0;
  // The literal rounds to 2^63 as a double, the first value that no longer fits, so >= is needed
  // here.
  if (k >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (k <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(k);
}

// A plane is filed under this single key; tolerance across cell borders comes from the lookup
// side, through fill_candidate_keys.
PlaneCellKey plane_cell_key(Point3 normal, double offset, const ClusterTolerances& t) {
  return {{cell_of(normal.x, t.normal_cell), cell_of(normal.y, t.normal_cell), cell_of(normal.z, t.normal_cell),
           cell_of(offset, t.offset_cell)}};
}

namespace {

// Triangles per task of the pass that makes the triangle planes.
constexpr std::size_t kClusterTrianglesPerTask = 4096;

// The value's own cell, then at most one neighbour cell whose border lies
// within the margin; the count of cells written.
std::size_t cells_near(double value, double cell, double margin, std::array<std::int64_t, 2>& out) {
  const std::int64_t k = cell_of(value, cell);
  out[0] = k;
  const double floor_k = std::floor(value / cell);
  // With cell 0.008 and margin 0.001, the value 0.0165 lies in cell 2, only 0.0005 above its lower
  // border, so cell 1 is searched too.
  if (margin > value - floor_k * cell) {
    out[1] = k - 1;
    return 2;
  }
  if (margin > (floor_k + 1) * cell - value) {
    out[1] = k + 1;
    return 2;
  }
  return 1;
}

void append_keys(Point3 normal, double offset, const ClusterTolerances& t, CandidateKeys& out) {
  std::array<std::int64_t, 2> xs, ys, zs, ds;
  const std::size_t nx = cells_near(normal.x, t.normal_cell, t.chord, xs);
  const std::size_t ny = cells_near(normal.y, t.normal_cell, t.chord, ys);
  const std::size_t nz = cells_near(normal.z, t.normal_cell, t.chord, zs);
  const std::size_t nd = cells_near(offset, t.offset_cell, t.offset_margin, ds);
  // The nesting fixes the order of the keys, and clustering accepts the first match in that order,
  // so reordering the loops can change the clusters.
  for (std::size_t x = 0; x < nx; ++x) {
    for (std::size_t y = 0; y < ny; ++y) {
      for (std::size_t z = 0; z < nz; ++z) {
        // Two choices in four coordinates make at most 16 keys a call, so the two calls of
        // fill_candidate_keys fit the 32 entries.
        for (std::size_t d = 0; d < nd; ++d) out.keys[out.size++] = {{xs[x], ys[y], zs[z], ds[d]}};
      }
    }
  }
}

}  // namespace

void cell_candidates(double value, double cell, double margin, std::vector<std::int64_t>& out) {
  std::array<std::int64_t, 2> cells;
  const std::size_t count = cells_near(value, cell, margin, cells);
  out.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(count));
}

void fill_candidate_keys(Point3 normal, double offset, const ClusterTolerances& t, CandidateKeys& out) {
  // Resetting the size lets one buffer serve many triangles.
  out.size = 0;
  append_keys(normal, offset, t, out);
  append_keys(normal * -1.0, -offset, t, out);
}

std::vector<PlaneCellKey> candidate_keys(Point3 normal, double offset, const ClusterTolerances& t) {
  CandidateKeys keys;
  fill_candidate_keys(normal, offset, t, keys);
  return {keys.begin(), keys.end()};
}

double mesh_longest_edge(const Mesh& mesh) {
  return parallel_largest(mesh.triangles.size(), [&mesh](std::size_t i) {
    const TriangleIndices& t = mesh.triangles[i];
    const Point3 p0 = mesh.positions[t[0]], p1 = mesh.positions[t[1]], p2 = mesh.positions[t[2]];
    return nan_max(length(p0 - p1), nan_max(length(p1 - p2), length(p2 - p0)));
  });
}

std::optional<ClusterTriangle> make_cluster_triangle(Point3 a, Point3 b, Point3 c) {
  const Point3 e1 = b - a, e2 = c - a;
  Point3 n = cross(e1, e2);
  const double l = std::sqrt(nan_max(length_sq(e1), nan_max(length_sq(e2), length_sq(c - b))));
  const double n_length = length(n);
  // The cross product's length is the longest edge times the height over it, so this compares that
  // height with a limit: for a longest edge of 2 it must exceed 2e-7. The negated form also
  // rejects a NaN length.
  if (!(std::max(1e-7 * l, 1e-15) * l < n_length)) return std::nullopt;
  n = n / n_length;
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  const double dominant = (ax >= ay && ax >= az) ? n.x : (ay >= az ? n.y : n.z);
  // Opposite windings of one plane thus get the same normal: (0.6, -0.8, 0) has dominant component
  // -0.8 and becomes (-0.6, 0.8, 0). The offset below must be computed after this turn.
  if (dominant < 0) n = n * -1.0;
  return ClusterTriangle{n, -dot(n, a), {a, b, c}, l, kUnsetTriangle};
}

bool triangle_meets_box(const std::array<Point3, 3>& p, const Aabb& box) {
  Aabb bounds;
  for (const Point3& q : p) bounds.include(q);
  // Touching counts as meeting. Since bounds are compared, a slanted triangle can pass without
  // itself reaching the box.
  return !(bounds.min.x > box.max.x || bounds.max.x < box.min.x || bounds.min.y > box.max.y ||
           bounds.max.y < box.min.y || bounds.min.z > box.max.z || bounds.max.z < box.min.z);
}

PlaneRecords make_plane_records(const Mesh& mesh, const ClusteringOptions& options) {
  // The tolerances come from the whole mesh even when a box is set, and must exist before the box
  // can be grown by them.
  PlaneRecords records{mesh_cluster_tolerances(mesh, options), {}};
  std::optional<Aabb> box = options.box;
  if (box) {
    const double g = records.tolerances.plane_tolerance;
    box->min = box->min - Point3{g, g, g};
    box->max = box->max + Point3{g, g, g};
  }
  // The planes of the triangles are independent of each other and are made
  // on the pool.
  records.planes.resize(mesh.triangles.size());
  // Each call writes just its own entry of planes, so the tasks need no locking; a skipped
  // triangle keeps its empty entry.
  parallel_for_runs(mesh.triangles.size(), kClusterTrianglesPerTask, [&](std::size_t t) {
    const TriangleIndices& v = mesh.triangles[t];
    const std::array<Point3, 3> p{mesh.positions[v[0]], mesh.positions[v[1]], mesh.positions[v[2]]};
    if (box && !triangle_meets_box(p, *box)) return;
    std::optional<ClusterTriangle>& plane = records.planes[t];
    plane = make_cluster_triangle(p[0], p[1], p[2]);
    if (plane) plane->triangle = static_cast<std::uint32_t>(t);
  });
  return records;
}

std::vector<PlanarCluster> cluster_mesh_planes(const Mesh& mesh, const ClusteringOptions& options) {
  return cluster_plane_records(make_plane_records(mesh, options));
}

// The clusters grow in triangle order.
std::vector<PlanarCluster> cluster_plane_records(const PlaneRecords& records) {
  const ClusterTolerances& tolerances = records.tolerances;
  const std::vector<std::optional<ClusterTriangle>>& planes = records.planes;
  const std::size_t count = planes.size();
  // Triangle t joins the first cluster, over its candidate keys in order and
  // the clusters filed under each key in founding order, whose founding
  // plane takes it; a triangle no cluster takes founds one. Which earlier
  // triangles would take t does not depend on the clustering, so that is
  // found on the pool first: a triangle that no earlier triangle would take
  // founds a cluster for certain, and one whose first such triangle founded
  // a cluster joins that one, as nothing before it in the search takes it.
  std::vector<KeyedRecord> keyed;
  keyed.reserve(count);
  for (std::size_t t = 0; t < count; ++t) {
    // Ascending triangle order here carries over to each key's list in the index, and the early
    // break in the search depends on it.
    if (planes[t]) keyed.push_back({plane_cell_key(planes[t]->normal, planes[t]->offset, tolerances), planes[t]->triangle});
  }
  const PlaneCellIndex index(keyed);
  // The test is not symmetric: it measures the founder's first corner against the other triangle's
  // plane. The absolute dot product lets opposite normals match.
  const auto takes = [&](const ClusterTriangle& founder, const ClusterTriangle& ct) {
    return std::fabs(dot(founder.normal, ct.normal)) >= tolerances.cos_angle &&
           std::fabs(dot(ct.normal, founder.corners[0]) + ct.offset) <= tolerances.plane_tolerance;
  };
  // For each position in keyed of a triangle that some earlier one takes:
  // the first such triangle and the numbers of the candidate keys.
  struct Taken {
    std::uint32_t position;
    // First in search order, key by key, which need not be the lowest triangle index.
    std::uint32_t first_taker;
    // A half-open range into key_ids of the same run.
    std::uint32_t keys_begin;
    std::uint32_t keys_end;
  };
  struct TakenRun {
    std::vector<Taken> taken;
    std::vector<std::uint32_t> key_ids;
  };
  const std::size_t runs = (keyed.size() + kClusterTrianglesPerTask - 1) / kClusterTrianglesPerTask;
  std::vector<TakenRun> taken_runs = parallel_map_indexed(runs, [&](std::size_t run) {
    TakenRun out;
    CandidateKeys task_keys;
    std::vector<std::uint32_t> ids;
    const std::size_t end = std::min(keyed.size(), (run + 1) * kClusterTrianglesPerTask);
    for (std::size_t k = run * kClusterTrianglesPerTask; k < end; ++k) {
      const ClusterTriangle& ct = *planes[keyed[k].record];
      fill_candidate_keys(ct.normal, ct.offset, tolerances, task_keys);
      ids.clear();
      std::optional<std::uint32_t> first_taker;
      for (const PlaneCellKey& key : task_keys) {
        const std::optional<std::uint32_t> id = index.key_id(key);
        if (!id) continue;
        ids.push_back(*id);
        // The loop goes on after a taker is found because the sweep may need the numbers of all
        // the candidate keys.
        if (first_taker) continue;
        for (const std::uint32_t u : index.records_of(*id)) {
          // Records under a key ascend, so everything from here on is the triangle itself or a
          // later one.
          if (u >= ct.triangle) break;
          if (takes(*planes[u], ct)) {
            first_taker = u;
            break;
          }
        }
      }
      if (!first_taker) continue;
      const auto begin = static_cast<std::uint32_t>(out.key_ids.size());
      out.key_ids.insert(out.key_ids.end(), ids.begin(), ids.end());
      out.taken.push_back({static_cast<std::uint32_t>(k), *first_taker, begin,
                           static_cast<std::uint32_t>(out.key_ids.size())});
    }
    return out;
  });
  // Founders are filed for the sweep only under the keys that a triangle
  // some earlier one takes looks up.
  std::vector<std::uint8_t> looked_up(index.key_count(), 0);
  for (const TakenRun& run : taken_runs) {
    for (const std::uint32_t id : run.key_ids) looked_up[id] = 1;
  }
  std::vector<std::vector<std::uint32_t>> founded_under(index.key_count());
  std::vector<std::uint32_t> founders;
  std::vector<std::uint32_t> cluster_of(count, kUnsetTriangle);
  std::size_t run_index = 0, taken_index = 0;
  for (std::size_t k = 0; k < keyed.size(); ++k) {
    const KeyedRecord& r = keyed[k];
    // Steps over runs that are used up or had no taken triangles, so one cursor follows the
    // ascending positions.
    while (run_index < runs && taken_index == taken_runs[run_index].taken.size()) {
      ++run_index;
      taken_index = 0;
    }
    std::optional<std::uint32_t> accepted;
    if (run_index < runs && taken_runs[run_index].taken[taken_index].position == k) {
      const TakenRun& run = taken_runs[run_index];
      const Taken& taken = run.taken[taken_index++];
      // The taker is an earlier triangle, so the sweep has already given it a cluster.
      const std::uint32_t first = cluster_of[taken.first_taker];
      // Being taken by a mere member is not enough. With parallel planes in one cell at 0, 0.8 and
      // 1.6 tolerances, the second joins the first; the third's first taker is the second, which
      // founded nothing, and the first is too far away, so the third founds its own cluster.
      if (founders[first] == taken.first_taker) {
        accepted = first;
      } else {
        const ClusterTriangle& ct = *planes[r.record];
        for (std::uint32_t i = taken.keys_begin; i < taken.keys_end && !accepted; ++i) {
          for (const std::uint32_t cluster : founded_under[run.key_ids[i]]) {
            if (takes(*planes[founders[cluster]], ct)) {
              accepted = cluster;
              break;
            }
          }
        }
      }
    }
    if (accepted) {
      cluster_of[r.record] = *accepted;
      continue;
    }
    const std::uint32_t id = index.key_id_at(k);
    // The cluster's number is the size of founders before the push below.
    if (looked_up[id]) founded_under[id].push_back(static_cast<std::uint32_t>(founders.size()));
    cluster_of[r.record] = static_cast<std::uint32_t>(founders.size());
    founders.push_back(r.record);
  }
  // The clusters' member lists, each in triangle order, filled on the pool.
  std::vector<std::uint32_t> member_begin(founders.size() + 1, 0);
  // Counts are stored one place up so that the running sum yields start positions: sizes 3, 1, 2
  // become 0, 3, 4, 6.
  for (const KeyedRecord& r : keyed) ++member_begin[cluster_of[r.record] + 1];
  for (std::size_t c = 0; c < founders.size(); ++c) member_begin[c + 1] += member_begin[c];
  std::vector<std::uint32_t> members(keyed.size());
  {
    std::vector<std::uint32_t> next(member_begin.begin(), member_begin.end() - 1);
    // Walking keyed in order keeps each member list ascending, with the founder first.
    for (const KeyedRecord& r : keyed) members[next[cluster_of[r.record]]++] = r.record;
  }
  std::vector<PlanarCluster> clusters(founders.size());
  parallel_for_runs(founders.size(), kClusterTrianglesPerTask, [&](std::size_t c) {
    const ClusterTriangle& founder = *planes[founders[c]];
    PlanarCluster& cluster = clusters[c];
    // The plane stays the founder's and is not refitted to the members.
    cluster.normal = founder.normal;
    cluster.offset = founder.offset;
    cluster.anchor = founder.corners[0];
    cluster.longest_edge = founder.longest_edge;
    const std::span<const std::uint32_t> list(members.data() + member_begin[c], member_begin[c + 1] - member_begin[c]);
    cluster.triangles.assign(list.begin(), list.end());
    cluster.members.reserve(list.size());
    for (const std::uint32_t t : list) {
      cluster.members.push_back(*planes[t]);
      if (t != founders[c]) cluster.longest_edge = std::max(cluster.longest_edge, planes[t]->longest_edge);
    }
  });
  return clusters;
}

}  // namespace tessel
