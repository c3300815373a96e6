// Building a structure and welding its vertices through the grid.
#include <algorithm>
#include <cmath>
#include <string>

#include "predicates/triangle.h"
#include "structure/mesh_structure.h"

namespace tessel {

namespace {

template <typename List>
Status check_per_vertex(const std::optional<List>& list, const char* name, std::size_t positions) {
  if (!list || list->size() == positions) return ok_status();
  return fail("build_structure: " + std::to_string(list->size()) + " " + name + " for " + std::to_string(positions) +
              " positions");
}

Status check_mesh(const Mesh& mesh) {
  const std::size_t n = mesh.positions.size();
  if (n > 0xffffffffu) return fail("build_structure: " + std::to_string(n) + " positions exceed the u32 vertex ids");
  for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
    for (std::uint32_t corner : mesh.triangles[t]) {
      if (corner >= n) {
        return fail("build_structure: triangle " + std::to_string(t) + " uses vertex " + std::to_string(corner) +
                    " of " + std::to_string(n) + " positions");
      }
    }
  }
  if (auto status = check_per_vertex(mesh.vertex_materials, "vertex materials", n); !status) return status;
  if (auto status = check_per_vertex(mesh.normals, "normals", n); !status) return status;
  return check_per_vertex(mesh.uvs, "texture coordinates", n);
}

// The Euclidean length of the box extent, scaled so that it cannot overflow.
double diagonal(const Aabb& box) {
  if (box.is_empty()) return 0;
  const double ex = box.max.x - box.min.x, ey = box.max.y - box.min.y, ez = box.max.z - box.min.z;
  const double m = nan_max(nan_max(std::fabs(ex), std::fabs(ey)), std::fabs(ez));
  if (m == 0) return 0;
  const double sx = ex / m, sy = ey / m, sz = ez / m;
  return m * std::sqrt(sx * sx + sy * sy + sz * sz);
}

// The box over all positions. The running values are never NaN, so v < min
// keeps min for a NaN coordinate, as the NaN-skipping minimum does.
Aabb bounds_of(const std::vector<Point3>& positions) {
  Aabb box;
  for (const Point3& p : positions) {
    box.min.x = p.x < box.min.x ? p.x : box.min.x;
    box.min.y = p.y < box.min.y ? p.y : box.min.y;
    box.min.z = p.z < box.min.z ? p.z : box.min.z;
    box.max.x = p.x > box.max.x ? p.x : box.max.x;
    box.max.y = p.y > box.max.y ? p.y : box.max.y;
    box.max.z = p.z > box.max.z ? p.z : box.max.z;
  }
  return box;
}

double mean_longest_live_edge(const MeshStructure& s) {
  double sum = 0;
  std::uint64_t live = 0;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (is_removed(s, t)) continue;
    const TriangleIndices& c = s.triangles[t];
    sum += longest_edge(s.positions[c[0]], s.positions[c[1]], s.positions[c[2]]);
    ++live;
  }
  return live == 0 ? 0 : sum / static_cast<double>(live);
}

}  // namespace

double weld_tolerance(const Aabb& bounds, double mean_longest_edge) {
  double t0 = 1e-6 * diagonal(bounds);
  if (t0 < 1e-15 || std::isnan(t0)) t0 = 1e-15;
  // No floor for the edge-based value: a mesh of tiny triangles welds tightly.
  if (mean_longest_edge > 0) return std::min(t0, 0.05 * mean_longest_edge);
  return t0;
}

double weld_tolerance(const MeshStructure& s) { return weld_tolerance(s.bounds, s.mean_longest_edge); }

namespace {

// weld_vertex for the loop over all vertices, with the own cells of recent
// lookups remembered; the caller records the source.
std::uint32_t weld_position(MeshStructure& s, Point3 p, std::uint32_t vertex, GridCellCache& cells) {
  std::uint32_t w = grid_find_cached(s.grid, p, cells);
  if (w != GridCellCache::kNone) {
    s.positions[vertex] = s.welded[w].position;
  } else {
    w = static_cast<std::uint32_t>(s.welded.size());
    s.welded.push_back(WeldedVertex{{}, {}, p, false});
    grid_insert_cached(s.grid, p, w, cells);
  }
  s.vertex_to_welded[vertex] = w;
  return w;
}

}  // namespace

void weld_vertex(MeshStructure& s, Point3 p, std::uint32_t vertex) {
  std::uint32_t w;
  if (const auto found = grid_find(s.grid, p)) {
    w = *found;
    s.positions[vertex] = s.welded[w].position;
  } else {
    w = static_cast<std::uint32_t>(s.welded.size());
    s.welded.push_back(WeldedVertex{{}, {}, p, false});
    grid_insert(s.grid, p, w);
  }
  s.vertex_to_welded[vertex] = w;
  s.welded[w].sources.push_back(vertex);
}

void update_bounds_and_weld(MeshStructure& s) {
  s.bounds = bounds_of(s.positions);
  s.mean_longest_edge = mean_longest_live_edge(s);
  grid_reset(s.grid, weld_tolerance(s));
  s.welded.clear();
  const auto count = static_cast<std::uint32_t>(s.positions.size());
  s.vertex_to_welded.assign(count, 0);
  // weld_vertex for every vertex in order, with each sources list filled
  // afterwards at its final length.
  GridCellCache cells;
  for (std::uint32_t k = 0; k < count; ++k) weld_position(s, s.positions[k], k, cells);
  std::vector<std::uint32_t> source_counts(s.welded.size(), 0);
  for (std::uint32_t w : s.vertex_to_welded) ++source_counts[w];
  for (std::size_t w = 0; w < s.welded.size(); ++w) s.welded[w].sources.reserve(source_counts[w]);
  for (std::uint32_t k = 0; k < count; ++k) s.welded[s.vertex_to_welded[k]].sources.push_back(k);
}

Result<MeshStructure> build_structure(const Mesh& mesh) {
  if (auto status = check_mesh(mesh); !status) return std::move(status).take_error();
  MeshStructure s;
  s.positions = mesh.positions;
  s.materials = mesh.materials;
  s.triangles = mesh.triangles;
  s.vertex_materials = mesh.vertex_materials;
  s.normals = mesh.normals;
  s.uvs = mesh.uvs;
  s.no_vertex_materials = !mesh.vertex_materials.has_value();
  s.removed.assign((s.triangles.size() + 63) / 64, 0);
  update_bounds_and_weld(s);
  if (s.welded.size() > kMaxWeldedVertices) {
    return fail("build_structure: " + std::to_string(s.welded.size()) + " welded vertices exceed the limit of " +
                std::to_string(kMaxWeldedVertices));
  }
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) link_triangle(s, t);
  remove_collapsed_triangles(s);
  return s;
}

}  // namespace tessel
