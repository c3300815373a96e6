// Planar clustering of one mesh by a hash index of founding planes.
#include "coplanar_clustering/planar_clusters.h"

#include <algorithm>
#include <cmath>

#include "parallel.h"
#include "predicates/vector.h"
#include "seeded_hash.h"

namespace tessel {

ClusterTolerances cluster_tolerances(const ClusteringOptions& options, double l, double r) {
  ClusterTolerances t;
  t.angle = options.angle.value_or(0.001);
  t.cos_angle = std::cos(t.angle);
  t.chord = 2 * std::sin(t.angle / 2);
  const double distance = options.distance.value_or(std::max(2e-5 * l, 1e-15));
  const double floor = 5 * std::max(1e-7 * l, 1e-15);
  t.plane_tolerance = distance > floor ? distance : floor;  // a NaN distance yields the floor
  t.offset_margin = std::max(2 * t.angle * r, t.plane_tolerance);
  t.normal_cell = 8 * t.chord;
  t.offset_cell = 8 * t.offset_margin;
  return t;
}

ClusterTolerances mesh_cluster_tolerances(const Mesh& mesh, const ClusteringOptions& options) {
  double r = 0;
  for (const Point3& p : mesh.positions) r = nan_max(r, length(p));
  return cluster_tolerances(options, mesh_longest_edge(mesh), r);
}

std::size_t PlaneCellKeyHash::operator()(const PlaneCellKey& key) const {
  std::uint64_t h = 0;
  for (const std::int64_t c : key.cells) h = SeededHash::mix(h ^ static_cast<std::uint64_t>(c));
  return static_cast<std::size_t>(h);
}

std::int64_t cell_of(double v, double s) {
  const double k = std::floor(v / s);
  if (std::isnan(k)) return 0;
  if (k >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (k <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(k);
}

PlaneCellKey plane_cell_key(Point3 normal, double offset, const ClusterTolerances& t) {
  return {{cell_of(normal.x, t.normal_cell), cell_of(normal.y, t.normal_cell), cell_of(normal.z, t.normal_cell),
           cell_of(offset, t.offset_cell)}};
}

namespace {

// Triangles per task of the pass that makes the triangle planes.
constexpr std::size_t kTrianglesPerTask = 4096;

// The value's own cell, then at most one neighbour cell whose border lies
// within the margin; the count of cells written.
std::size_t cells_near(double value, double cell, double margin, std::array<std::int64_t, 2>& out) {
  const std::int64_t k = cell_of(value, cell);
  out[0] = k;
  const double floor_k = std::floor(value / cell);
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
  for (std::size_t x = 0; x < nx; ++x) {
    for (std::size_t y = 0; y < ny; ++y) {
      for (std::size_t z = 0; z < nz; ++z) {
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
  double longest = 0;
  for (const TriangleIndices& t : mesh.triangles) {
    const Point3 p0 = mesh.positions[t[0]], p1 = mesh.positions[t[1]], p2 = mesh.positions[t[2]];
    longest = nan_max(longest, nan_max(length(p0 - p1), nan_max(length(p1 - p2), length(p2 - p0))));
  }
  return longest;
}

std::optional<ClusterTriangle> make_cluster_triangle(Point3 a, Point3 b, Point3 c) {
  const Point3 e1 = b - a, e2 = c - a;
  Point3 n = cross(e1, e2);
  const double l = std::sqrt(nan_max(length_sq(e1), nan_max(length_sq(e2), length_sq(c - b))));
  const double n_length = length(n);
  if (!(std::max(1e-7 * l, 1e-15) * l < n_length)) return std::nullopt;
  n = n / n_length;
  const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  const double dominant = (ax >= ay && ax >= az) ? n.x : (ay >= az ? n.y : n.z);
  if (dominant < 0) n = n * -1.0;
  return ClusterTriangle{n, -dot(n, a), {a, b, c}, l, kUnsetTriangle};
}

bool triangle_meets_box(const std::array<Point3, 3>& p, const Aabb& box) {
  Aabb bounds;
  for (const Point3& q : p) bounds.include(q);
  return !(bounds.min.x > box.max.x || bounds.max.x < box.min.x || bounds.min.y > box.max.y ||
           bounds.max.y < box.min.y || bounds.min.z > box.max.z || bounds.max.z < box.min.z);
}

std::vector<PlanarCluster> cluster_mesh_planes(const Mesh& mesh, const ClusteringOptions& options) {
  const ClusterTolerances tolerances = mesh_cluster_tolerances(mesh, options);
  std::optional<Aabb> box = options.box;
  if (box) {
    const double g = tolerances.plane_tolerance;
    box->min = box->min - Point3{g, g, g};
    box->max = box->max + Point3{g, g, g};
  }
  // The planes of the triangles are independent of each other and are made
  // on the pool; the clusters then grow in triangle order.
  const std::size_t count = mesh.triangles.size();
  std::vector<std::optional<ClusterTriangle>> planes(count);
  const std::size_t tasks = (count + kTrianglesPerTask - 1) / kTrianglesPerTask;
  parallel_for_indexed(tasks, [&](std::size_t task) {
    const std::size_t end = std::min(count, (task + 1) * kTrianglesPerTask);
    for (std::size_t t = task * kTrianglesPerTask; t < end; ++t) {
      const TriangleIndices& v = mesh.triangles[t];
      const std::array<Point3, 3> p{mesh.positions[v[0]], mesh.positions[v[1]], mesh.positions[v[2]]};
      if (box && !triangle_meets_box(p, *box)) continue;
      planes[t] = make_cluster_triangle(p[0], p[1], p[2]);
      if (planes[t]) planes[t]->triangle = static_cast<std::uint32_t>(t);
    }
  });
  struct Entry {
    Point3 anchor;
    std::size_t cluster;
  };
  std::vector<PlanarCluster> clusters;
  PlaneCellTable<std::vector<Entry>> index;
  CandidateKeys keys;
  for (const std::optional<ClusterTriangle>& ct : planes) {
    if (!ct) continue;
    std::optional<std::size_t> accepted;
    fill_candidate_keys(ct->normal, ct->offset, tolerances, keys);
    for (const PlaneCellKey& key : keys) {
      const std::vector<Entry>* found = index.find(key);
      if (!found) continue;
      for (const Entry& entry : *found) {
        const PlanarCluster& c = clusters[entry.cluster];
        if (std::fabs(dot(c.normal, ct->normal)) >= tolerances.cos_angle &&
            std::fabs(dot(ct->normal, entry.anchor) + ct->offset) <= tolerances.plane_tolerance) {
          accepted = entry.cluster;
          break;
        }
      }
      if (accepted) break;
    }
    if (accepted) {
      PlanarCluster& c = clusters[*accepted];
      c.triangles.push_back(ct->triangle);
      c.longest_edge = std::max(c.longest_edge, ct->longest_edge);
      c.members.push_back(*ct);
      continue;
    }
    index[plane_cell_key(ct->normal, ct->offset, tolerances)].push_back({ct->corners[0], clusters.size()});
    clusters.push_back({{ct->triangle}, {*ct}, ct->normal, ct->offset, ct->corners[0], ct->longest_edge});
  }
  return clusters;
}

}  // namespace tessel
