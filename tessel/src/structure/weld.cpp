// Building a structure and welding its vertices through the grid.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "structure/key_sort.h"
#include "parallel.h"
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

Status check_structure_input(const Mesh& mesh) {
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
double scaled_diagonal(const Aabb& box) {
  if (box.is_empty()) return 0;
  const double ex = box.max.x - box.min.x, ey = box.max.y - box.min.y, ez = box.max.z - box.min.z;
  const double m = nan_max(nan_max(std::fabs(ex), std::fabs(ey)), std::fabs(ez));
  if (m == 0) return 0;
  const double sx = ex / m, sy = ey / m, sz = ez / m;
  return m * std::sqrt(sx * sx + sy * sy + sz * sz);
}

constexpr std::size_t kWeldBlock = 4096;
// How many vertices ahead the weld starts loading a grid entry.
constexpr std::uint32_t kPrefetchAhead = 8;

// Widens the box to [low, high]. The running values are never NaN, so
// v < min keeps min for a NaN coordinate, as the NaN-skipping minimum does;
// and of equal values (0 and -0) the one already held stays.
void widen(Aabb& box, Point3 low, Point3 high) {
  box.min.x = low.x < box.min.x ? low.x : box.min.x;
  box.min.y = low.y < box.min.y ? low.y : box.min.y;
  box.min.z = low.z < box.min.z ? low.z : box.min.z;
  box.max.x = high.x > box.max.x ? high.x : box.max.x;
  box.max.y = high.y > box.max.y ? high.y : box.max.y;
  box.max.z = high.z > box.max.z ? high.z : box.max.z;
}

// The box over all positions. The boxes of blocks, joined in order, are the
// box of one pass over all.
Aabb bounds_of(const std::vector<Point3>& positions) {
  const std::size_t blocks = (positions.size() + kWeldBlock - 1) / kWeldBlock;
  const std::vector<Aabb> parts = parallel_map_indexed(blocks, [&](std::size_t b) {
    Aabb part;
    for (std::size_t k = b * kWeldBlock; k < std::min(positions.size(), (b + 1) * kWeldBlock); ++k) {
      widen(part, positions[k], positions[k]);
    }
    return part;
  });
  Aabb box;
  for (const Aabb& part : parts) widen(box, part.min, part.max);
  return box;
}

// The edges are measured on the pool and summed in triangle order.
double mean_longest_live_edge(const MeshStructure& s) {
  const std::vector<double> longest = parallel_map_indexed(s.triangles.size(), [&](std::size_t t) {
    const TriangleIndices& c = s.triangles[t];
    return is_removed(s, static_cast<std::uint32_t>(t))
               ? 0.0
               : longest_edge(s.positions[c[0]], s.positions[c[1]], s.positions[c[2]]);
  });
  double sum = 0;
  std::uint64_t live = 0;
  for (std::uint32_t t = 0; t < s.triangles.size(); ++t) {
    if (is_removed(s, t)) continue;
    sum += longest[t];
    ++live;
  }
  return live == 0 ? 0 : sum / static_cast<double>(live);
}

// Welds every vertex in order as weld_vertex does, with the own cell keys
// worked out on the pool first; answers the vertex that founded each welded
// vertex. Positions are not moved yet: the loop reads only a vertex's own
// position and the grid's.
std::vector<std::uint32_t> weld_in_order(MeshStructure& s) {
  const auto count = static_cast<std::uint32_t>(s.positions.size());
  const std::vector<std::uint32_t> keys =
      parallel_map_indexed(count, [&](std::size_t k) { return own_cell_key(s.grid, s.positions[k]); });
  std::vector<std::uint32_t> founders;
  GridCellCache cells;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (k + kPrefetchAhead < count) grid_prefetch_cached(s.grid, keys[k + kPrefetchAhead], cells);
    const Point3 p = s.positions[k];
    std::uint32_t w = grid_find_cached(s.grid, p, keys[k], cells);
    if (w == GridCellCache::kNone) {
      w = static_cast<std::uint32_t>(founders.size());
      founders.push_back(k);
      grid_insert_cached(s.grid, p, keys[k], w, cells);
    }
    s.vertex_to_welded[k] = w;
  }
  return founders;
}

// Replaces the welded vertices by one per founder, each with its sources in
// vertex order.
void fill_welded(MeshStructure& s, const std::vector<std::uint32_t>& founders) {
  s.welded.clear();
  s.welded.resize(founders.size());
  const std::size_t n = s.positions.size();
  std::vector<std::uint64_t> pairs = parallel_map_indexed(
      n, [&](std::size_t k) { return key_value(s.vertex_to_welded[k], static_cast<std::uint32_t>(k)); });
  sort_by_key(pairs, static_cast<unsigned>(std::bit_width(founders.size())));
  const std::vector<std::uint32_t> starts =
      group_starts(pairs, founders.size(), [](std::uint64_t pair) { return key_of(pair); });
  // The lists are allocated on the calling thread: allocations spread over
  // the pool's threads would leave memory in each thread's heap.
  for (std::size_t w = 0; w < founders.size(); ++w) s.welded[w].sources.reserve(starts[w + 1] - starts[w]);
  parallel_for_indexed(founders.size(), [&](std::size_t w) {
    std::vector<std::uint32_t>& sources = s.welded[w].sources;
    for (std::uint32_t i = starts[w]; i < starts[w + 1]; ++i) sources.push_back(value_of(pairs[i]));
    s.welded[w].position = s.positions[founders[w]];
  });
}

// Moves every vertex onto the founder of its welded vertex. A founder keeps
// its position, so no vertex is written while it is read.
void move_onto_founders(MeshStructure& s, const std::vector<std::uint32_t>& founders) {
  parallel_for_indexed(s.positions.size(), [&](std::size_t k) {
    const std::uint32_t founder = founders[s.vertex_to_welded[k]];
    if (founder != k) s.positions[k] = s.positions[founder];
  });
}

// The measures and the empty grid of a fresh weld.
void start_weld(MeshStructure& s) {
  s.bounds = bounds_of(s.positions);
  s.mean_longest_edge = mean_longest_live_edge(s);
  grid_reset(s.grid, weld_tolerance(s));
  s.vertex_to_welded.assign(s.positions.size(), 0);
}

}  // namespace

double weld_tolerance(const Aabb& bounds, double mean_longest_edge) {
  double t0 = 1e-6 * scaled_diagonal(bounds);
  if (t0 < 1e-15 || std::isnan(t0)) t0 = 1e-15;
  // No floor for the edge-based value: a mesh of tiny triangles welds tightly.
  if (mean_longest_edge > 0) return std::min(t0, 0.05 * mean_longest_edge);
  return t0;
}

double weld_tolerance(const MeshStructure& s) { return weld_tolerance(s.bounds, s.mean_longest_edge); }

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
  start_weld(s);
  const std::vector<std::uint32_t> founders = weld_in_order(s);
  fill_welded(s, founders);
  move_onto_founders(s, founders);
}

void weld_positions(MeshStructure& s) {
  start_weld(s);
  move_onto_founders(s, weld_in_order(s));
}

Result<MeshStructure> build_structure(const Mesh& mesh) {
  if (auto status = check_structure_input(mesh); !status) return std::move(status).take_error();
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
  link_live_triangles(s);
  remove_collapsed_triangles(s);
  return s;
}

}  // namespace tessel
