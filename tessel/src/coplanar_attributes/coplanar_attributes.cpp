// Corner sampling, the snap and cell maps of a region's source triangles,
// and the snap / containing triangle / nearest edge / fallback road of one
// corner.
#include "coplanar_attributes/coplanar_attributes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "clip/fragment.h"
#include "coplanar_clustering/planar_clusters.h"

namespace tessel {
namespace {

// This is kSnapQuantum squared, so a point snaps to a source vertex at most one quantum away.
constexpr double kSnapRadiusSq = 8.000000000000001e-12;

// The nearest integer, halves going up, saturated to i64 (NaN gives 0).
std::int64_t round_half_up(double v) {
  // Halves go up on both sides of zero: 2.5 gives 3, and -2.5 has floor -3 and remainder 0.5, so
  // it gives -2.
  const double f = std::floor(v);
  return cell_of(v - f >= 0.5 ? f + 1 : f, 1.0);
}

// Rounding centres each snap cell on a multiple of the quantum, so two coordinates no more than
// one quantum apart get keys that differ by at most one.
GridKey snap_key(double x, double y) { return {round_half_up(x / kSnapQuantum), round_half_up(y / kSnapQuantum)}; }

// Depends on cell_size, so the size must be final before the first cell is filled; a later change
// would make lookups miss.
GridKey cell_key(const CoplanarAttributeIndex& index, double x, double y) {
  return {cell_of(x, index.cell_size), cell_of(y, index.cell_size)};
}

// An absent map and an empty one come to the same: no material index is below a size of zero, so
// materials pass unmapped.
std::span<const std::uint32_t> map_or_empty(std::optional<std::span<const std::uint32_t>> map) {
  return map ? *map : std::span<const std::uint32_t>();
}

// The nearest point of a source triangle's edge found so far: its squared
// distance, triangle and weights.
struct NearestEdge {
  // Starting from infinity lets the first measurable edge win, while a NaN distance never compares
  // less and leaves record null.
  double d2 = std::numeric_limits<double>::infinity();
  const AttributeSourceTriangle* record = nullptr;
  double weights[3] = {0, 0, 0};
};

// Takes an edge of the listed triangles that lies nearer the point than the
// nearest so far, the first such in list order.
void nearer_edge(const CoplanarAttributeIndex& index, std::span<const std::uint64_t> list, double x, double y,
                 NearestEdge& near) {
  // The search continues from whatever near already holds, so successive calls over several lists
  // give the nearest edge of them all.
  for (const std::uint64_t i : list) {
    const AttributeSourceTriangle& r = index.triangles[i];
    for (std::size_t e = 0; e < 3; ++e) {
      const Point2 start = r.points[e], end = r.points[(e + 1) % 3];
      const Point2 dir = end - start;
      const double l2 = dot(dir, dir);
      // An edge of almost no length counts as its start point, which avoids dividing by zero.
      double t = l2 < 1e-20 ? 0 : dot(Point2{x, y} - start, dir) / l2;
      // Clamping keeps the foot on the edge: for the edge (0,0)-(2,0) and the point (3,1), t is
      // 6/4 = 1.5, becomes 1, and the squared distance to (2,0) is 2.
      t = std::min(std::max(t, 0.0), 1.0);
      const Point2 c = start + dir * t;
      const Point2 off = Point2{x, y} - c;
      const double d2 = dot(off, off);
      if (d2 < near.d2) {
        near.d2 = d2;
        near.record = &r;
        // Edge e runs from corner e to the next one, so the opposite corner gets zero; for e = 2
        // the weights are t, 0, 1 - t.
        near.weights[e] = 1 - t;
        near.weights[(e + 1) % 3] = t;
        near.weights[(e + 2) % 3] = 0;
      }
    }
  }
}

// The squared distance from the point to the nearest side of its own cell:
// an edge within it belongs to a triangle whose box touches that cell.
double own_cell_margin_sq(const CoplanarAttributeIndex& index, double x, double y) {
  const GridKey k = cell_key(index, x, y);
  const double s = index.cell_size;
  const double low_x = static_cast<double>(k.first) * s, low_y = static_cast<double>(k.second) * s;
  // With cells of 0.5, the point (0.6, 0.9) lies in cell (1, 1), whose low corner is (0.5, 0.5);
  // the least gap is 0.1 and the result 0.01.
  const double m = std::min({x - low_x, low_x + s - x, y - low_y, low_y + s - y});
  // Rounding or a saturated key can put the point on or outside the computed sides; zero then
  // makes the caller search further unless the edge distance is itself zero.
  return m > 0 ? m * m : 0;
}

}  // namespace

std::vector<std::optional<TriangleCornerAttributes2d>> coplanar_attributes_gather(
    const Mesh& mesh, std::span<const std::uint32_t> triangles) {
  std::vector<std::optional<TriangleCornerAttributes2d>> records;
  records.reserve(triangles.size());
  for (const std::uint32_t t : triangles) {
    TriangleCornerAttributes2d record{};
    // The record is added even when it stays blank, so that records and listed triangles keep
    // matching by position.
    if (mesh.vertex_materials) {
      for (std::size_t i = 0; i < 3; ++i) {
        const std::uint32_t v = mesh.triangles[t][i];
        if (mesh.normals) record[i].normal = (*mesh.normals)[v];
        if (mesh.uvs) record[i].uv = std::array<double, 2>{(*mesh.uvs)[v][0], (*mesh.uvs)[v][1]};
      }
    }
    records.push_back(record);
  }
  return records;
}

// The exact coordinates are stored beside the vertex because the key only narrows the search; the
// lookup measures the real distance.
void insert_source_vertex(CoplanarAttributeIndex& index, double x, double y, std::uint32_t vertex) {
  index.vertex_map.try_emplace(snap_key(x, y), SnapVertex{x, y, vertex});
}

// Works in two passes, since the cell size depends on how many triangles survive the first and the
// cell map needs that size.
CoplanarAttributeIndex coplanar_attributes_index(const Mesh& mesh, std::span<const std::uint32_t> triangles,
                                                 const ClusterFrame& frame,
                                                 std::optional<std::span<const std::uint32_t>> material_map) {
  CoplanarAttributeIndex index;
  index.mesh = &mesh;
  index.frame = frame;
  index.material_map = material_map;
  for (const std::uint32_t t : triangles) {
    const TriangleIndices& v = mesh.triangles[t];
    const Point2 p0 = frame.to_local(mesh.positions[v[0]]);
    const Point2 p1 = frame.to_local(mesh.positions[v[1]]);
    const Point2 p2 = frame.to_local(mesh.positions[v[2]]);
    const double det = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    // A triangle that projects to zero area has no barycentric weights; it leaves no record and
    // adds no snap vertices either.
    if (det == 0) continue;
    // The inverse keeps the determinant's sign, so weights inside the triangle are positive for
    // either winding.
    index.triangles.push_back({{p0, p1, p2}, 1 / det, {v[0], v[1], v[2]}});
    insert_source_vertex(index, p0.x, p0.y, v[0]);
    insert_source_vertex(index, p1.x, p1.y, v[1]);
    insert_source_vertex(index, p2.x, p2.y, v[2]);
  }
  const std::size_t n = index.triangles.size();
  // Cells shrink as triangles grow in number: 400 triangles give 2 / 20 = 0.1. Without triangles
  // the default size stays.
  if (n > 0) index.cell_size = std::max(2 / std::sqrt(static_cast<double>(n)), kSnapQuantum);
  for (std::size_t i = 0; i < n; ++i) {
    const std::array<Point2, 3>& p = index.triangles[i].points;
    double min_x = p[0].x, max_x = p[0].x, min_y = p[0].y, max_y = p[0].y;
    for (std::size_t k = 1; k < 3; ++k) {
      min_x = nan_min(min_x, p[k].x);
      max_x = nan_max(max_x, p[k].x);
      min_y = nan_min(min_y, p[k].y);
      max_y = nan_max(max_y, p[k].y);
    }
    const GridKey lo = cell_key(index, min_x, min_y), hi = cell_key(index, max_x, max_y);
    for (std::int64_t cx = lo.first; cx <= hi.first; ++cx) {
      // Triangles are entered in ascending order, so each cell's list keeps input order and ties
      // resolve the same way as in the full list.
      for (std::int64_t cy = lo.second; cy <= hi.second; ++cy) index.cell_map[{cx, cy}].push_back(i);
      // Leaves before ++cx would overflow at the largest key.
      if (cx == std::numeric_limits<std::int64_t>::max()) break;
    }
    index.all_triangles.push_back(i);
  }
  return index;
}

// The span points into the index and is valid only while its lists are unchanged. A point in a
// cell that no box touches gets the full list, so the result is empty only for an index without
// triangles.
std::span<const std::uint64_t> candidate_triangles(const CoplanarAttributeIndex& index, double x, double y) {
  if (!index.cell_map.empty()) {
    const auto found = index.cell_map.find(cell_key(index, x, y));
    if (found != index.cell_map.end() && !found->second.empty()) return found->second;
  }
  return index.all_triangles;
}

Corner interpolate_triangle_corner(const Mesh& mesh, std::optional<std::span<const std::uint32_t>> material_map,
                                   const AttributeSourceTriangle& triangle, double w0, double w1, double w2) {
  // Dividing by the sum makes the weights add up to one; the sum must not be zero.
  const double s = w0 + w1 + w2;
  const double s0 = w0 / s, s1 = w1 / s, s2 = w2 / s;
  const std::span<const std::uint32_t> map = map_or_empty(material_map);
  const Corner c0 = corner_from_vertex(mesh, triangle.vertices[0], map);
  const Corner c1 = corner_from_vertex(mesh, triangle.vertices[1], map);
  const Corner c2 = corner_from_vertex(mesh, triangle.vertices[2], map);
  Corner result;
  result.position = c0.position * s0 + c1.position * s1 + c2.position * s2;
  // Picks the corner of largest weight, the lower index on a tie: 0.2, 0.4, 0.4 gives corner 1.
  // Material ids cannot be blended, so this corner supplies the material.
  const int d = s0 < s1 ? (s1 < s2 ? 2 : 1) : (s0 < s2 ? 2 : 0);
  const Corner& dominant = d == 0 ? c0 : d == 1 ? c1 : c2;
  CornerAttributes attributes;
  if (mesh.normals) {
    const Point3 n = *c0.attributes->normal * s0 + *c1.attributes->normal * s1 + *c2.attributes->normal * s2;
    attributes.normal = normalize(n);
  }
  if (mesh.uvs) {
    const Uv& a = *c0.attributes->uv;
    const Uv& b = *c1.attributes->uv;
    const Uv& c = *c2.attributes->uv;
    // The blend is done in double and narrowed once at the end.
    attributes.uv = Uv{static_cast<float>(s0 * a[0] + s1 * b[0] + s2 * c[0]),
                       static_cast<float>(s0 * a[1] + s1 * b[1] + s2 * c[1])};
  }
  attributes.material = dominant.attributes->material;
  result.attributes = attributes;
  return result;
}

Corner coplanar_attributes_apply(const CoplanarAttributeIndex& index, double x, double y) {
  const Mesh& mesh = *index.mesh;
  const std::span<const std::uint32_t> map = map_or_empty(index.material_map);
  if (!index.vertex_map.empty()) {
    const GridKey k = snap_key(x, y);
    // The radius itself counts, as the test below is d2 <= best; among equally near vertices the
    // last one visited wins.
    double best = kSnapRadiusSq;
    std::optional<std::uint32_t> vertex;
    // The nine cells around the key suffice because the snap radius is one quantum.
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto found = index.vertex_map.find({k.first + dx, k.second + dy});
        if (found == index.vertex_map.end()) continue;
        const double ex = found->second.x - x, ey = found->second.y - y;
        const double d2 = ex * ex + ey * ey;
        if (d2 <= best) {
          best = d2;
          vertex = found->second.vertex;
        }
      }
    }
    // A snapped point takes the source vertex's own corner, so its position is the vertex's and
    // not (x, y).
    if (vertex) return corner_from_vertex(mesh, *vertex, map);
  }

  const std::span<const std::uint64_t> candidates = candidate_triangles(index, x, y);
  const AttributeSourceTriangle* best_record = nullptr;
  double best_m = -std::numeric_limits<double>::infinity();
  double weights[3] = {0, 0, 0};
  for (const std::uint64_t i : candidates) {
    const AttributeSourceTriangle& r = index.triangles[i];
    const auto& [p0, p1, p2] = r.points;
    const double l1 = r.inverse_determinant * ((x - p0.x) * (p2.y - p0.y) - (y - p0.y) * (p2.x - p0.x));
    const double l2 = r.inverse_determinant * ((p1.x - p0.x) * (y - p0.y) - (p1.y - p0.y) * (x - p0.x));
    const double l0 = 1 - l1 - l2;
    // NaN is set explicitly because std::min could hide it, depending on argument order; a NaN m
    // then fails the comparison below and the triangle is passed over.
    const double m = (std::isnan(l0) || std::isnan(l1) || std::isnan(l2)) ? std::nan("") : std::min({l0, l1, l2});
    // The smallest weight is negative only outside the triangle. For (0,0), (1,0), (0,1), the
    // point (0.25, 0.25) gives 0.25 and (1, 1) gives -1. The largest such value wins, the first on
    // a tie.
    if (m > best_m) {
      best_m = m;
      best_record = &r;
      weights[0] = l0;
      weights[1] = l1;
      weights[2] = l2;
    }
  }
  // Outside every candidate, the least negative weight does not mark the nearest triangle, since
  // weights scale with triangle size; true edge distances decide instead.
  if (best_record && best_m < 0) {
    NearestEdge near;
    nearer_edge(index, candidates, x, y, near);
    // An edge no farther than the cell's nearest side cannot be beaten from another cell: with a
    // margin of 0.03, an edge at 0.02 ends the search. The negated comparison also continues it on
    // NaN.
    if (!index.cell_map.empty() && !(near.d2 <= own_cell_margin_sq(index, x, y))) {
      // A nearer edge's triangle has a box that reaches within that edge's
      // distance of the point: one within a cell's width touches one of the
      // eight cells around the point's own, and beyond that any may.
      const GridKey k = cell_key(index, x, y);
      for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
          if (dx == 0 && dy == 0) continue;
          const auto found = index.cell_map.find({k.first + dx, k.second + dy});
          if (found != index.cell_map.end()) nearer_edge(index, found->second, x, y, near);
        }
      }
      // The neighbouring cells settle only distances up to one cell width; a farther edge requires
      // the scan of all triangles.
      if (!(near.d2 <= index.cell_size * index.cell_size)) nearer_edge(index, index.all_triangles, x, y, near);
    }
    best_record = near.record;
    // The clamped edge weights replace the negative ones, so the corner lies on the source edge
    // rather than being extrapolated to (x, y).
    if (near.record) std::copy(near.weights, near.weights + 3, weights);
  }
  if (best_record)
    return interpolate_triangle_corner(mesh, index.material_map, *best_record, weights[0], weights[1], weights[2]);

  // Reached when the index has no triangles or none gave usable weights; the corner then has no
  // normal or texture coordinate.
  Corner fallback;
  fallback.position = index.frame.to_world({x, y});
  CornerAttributes attributes;
  if (!index.triangles.empty()) {
    // The first indexed triangle's first vertex stands for the whole region, with material 0 for a
    // mesh without materials.
    std::uint32_t material = mesh.vertex_materials ? (*mesh.vertex_materials)[index.triangles[0].vertices[0]] : 0;
    if (material < map.size()) material = map[material];
    attributes.material = material;
  }
  fallback.attributes = attributes;
  return fallback;
}

}  // namespace tessel
