// Planar clustering of one mesh by a hash index of founding planes.
#include "coplanar_clustering/planar_clusters.h"

#include <cmath>
#include <unordered_map>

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

void cell_candidates(double value, double cell, double margin, std::vector<std::int64_t>& out) {
  out.clear();
  const std::int64_t k = cell_of(value, cell);
  out.push_back(k);
  const double floor_k = std::floor(value / cell);
  if (margin > value - floor_k * cell) {
    out.push_back(k - 1);
  } else if (margin > (floor_k + 1) * cell - value) {
    out.push_back(k + 1);
  }
}

namespace {

void append_keys(Point3 normal, double offset, const ClusterTolerances& t, std::vector<PlaneCellKey>& keys) {
  std::vector<std::int64_t> xs, ys, zs, ds;
  cell_candidates(normal.x, t.normal_cell, t.chord, xs);
  cell_candidates(normal.y, t.normal_cell, t.chord, ys);
  cell_candidates(normal.z, t.normal_cell, t.chord, zs);
  cell_candidates(offset, t.offset_cell, t.offset_margin, ds);
  for (const std::int64_t x : xs) {
    for (const std::int64_t y : ys) {
      for (const std::int64_t z : zs) {
        for (const std::int64_t d : ds) keys.push_back({{x, y, z, d}});
      }
    }
  }
}

}  // namespace

std::vector<PlaneCellKey> candidate_keys(Point3 normal, double offset, const ClusterTolerances& t) {
  std::vector<PlaneCellKey> keys;
  keys.reserve(32);
  append_keys(normal, offset, t, keys);
  append_keys(normal * -1.0, -offset, t, keys);
  return keys;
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
  struct Entry {
    Point3 anchor;
    std::size_t cluster;
  };
  std::vector<PlanarCluster> clusters;
  std::unordered_map<PlaneCellKey, std::vector<Entry>, PlaneCellKeyHash> index;
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    const TriangleIndices& v = mesh.triangles[t];
    const std::array<Point3, 3> p{mesh.positions[v[0]], mesh.positions[v[1]], mesh.positions[v[2]]};
    if (box && !triangle_meets_box(p, *box)) continue;
    std::optional<ClusterTriangle> ct = make_cluster_triangle(p[0], p[1], p[2]);
    if (!ct) continue;
    ct->triangle = static_cast<std::uint32_t>(t);
    std::optional<std::size_t> accepted;
    for (const PlaneCellKey& key : candidate_keys(ct->normal, ct->offset, tolerances)) {
      const auto found = index.find(key);
      if (found == index.end()) continue;
      for (const Entry& entry : found->second) {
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
