// Creation, welding build and edge queries of the planar triangle structure.
#include "mesh_structure2d/structure2d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace tessel {

namespace {

// v rounded to the nearest integer, halves towards +infinity, as a signed
// 64-bit integer saturating at the range; NaN gives 0.
std::int64_t nearest_grid_cell(double v) {
  if (std::isnan(v)) return 0;
  double rounded = v;
  if (std::isfinite(v)) {
    const double f = std::floor(v);
    // Comparing the fraction avoids adding 0.5 to v, a sum that can itself round up to the next
    // integer. 2.5 becomes 3, and -2.5, with floor -3 and fraction 0.5, becomes -2.
    rounded = v - f >= 0.5 ? f + 1 : f;
  }
  // The bound is 2^63, which a double holds exactly while the largest 64-bit integer is not
  // representable. Equality must therefore saturate here, whereas -2^63 is itself a valid result
  // below. Infinities also end in these two branches.
  if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

double squared_norm(Point2 v) { return v.x * v.x + v.y * v.y; }

// The largest of three squared edge lengths; a NaN loses to any number.
double longest_squared_edge(Point2 p, Point2 q, Point2 r) {
  return std::fmax(std::fmax(squared_norm(q - p), squared_norm(r - p)), squared_norm(r - q));
}

// The record's own corners fail the shape test: no extent, or collinear
// within 1e-12 of the longest squared edge.
bool flat_record(Point2 p, Point2 q, Point2 r) {
  const double m = longest_squared_edge(p, q, r);
  const double c = cross(q - p, r - p);
  return m == 0 || 1e-12 * m > std::fabs(c);
}

}  // namespace

// The tolerance is stored as given; an automatic one is worked out when the structure is built or
// refined.
MeshStructure2d new_structure2d(double tolerance, std::uint8_t match_level) {
  MeshStructure2d structure;
  structure.tolerance = tolerance;
  structure.match_level = match_level;
  return structure;
}

double automatic_structure_tolerance(Point2 min, Point2 max) {
  const double d = std::hypot(max.x - min.x, max.y - min.y);
  // A box of 3 by 4 has the diagonal 5 and gives 5e-6. A single point, or a NaN diagonal, gives
  // the floor of 1e-9.
  return d > 0 ? std::max(1e-6 * d, 1e-9) : 1e-9;
}

bool too_thin_for_tolerance(Point2 p, Point2 q, Point2 r, double t) {
  const double m = longest_squared_edge(p, q, r);
  const double c = cross(q - p, r - p);
  // The cross product equals the longest edge times the height over it, so the height is compared
  // with t without a division. With a longest edge of 10, a height of 0.002 and t = 0.01, 0.1
  // exceeds 0.02 and the triangle is too thin.
  return m == 0 || std::sqrt(m) * t > std::fabs(c);
}

Status build_structure2d(MeshStructure2d& structure, std::span<const Triangle2d> records,
                         std::optional<std::span<const std::uint32_t>> materials,
                         std::optional<std::span<const std::optional<TriangleCornerAttributes2d>>> corner_attributes) {
  // Both side lists are checked before anything is cleared, which is what leaves the structure
  // untouched on failure.
  if (materials && materials->size() < records.size()) {
    return fail("build_structure2d: " + std::to_string(materials->size()) + " materials for " +
                std::to_string(records.size()) + " triangles");
  }
  if (corner_attributes && corner_attributes->size() < records.size()) {
    return fail("build_structure2d: " + std::to_string(corner_attributes->size()) + " corner attribute entries for " +
                std::to_string(records.size()) + " triangles");
  }

  structure.vertices.clear();
  structure.triangles.clear();
  structure.cell_map.clear();

  // The derived value stays local, so structure.tolerance still asks for an automatic one and a
  // later build adapts to its own records.
  double t = structure.tolerance;
  if (!(t > 0)) {
    const double inf = std::numeric_limits<double>::infinity();
    Point2 min{inf, inf};
    Point2 max{-inf, -inf};
    for (const Triangle2d& record : records) {
      for (const TriangleCorner2d& corner : record.corners) {
        min = Point2{std::min(min.x, corner.point.x), std::min(min.y, corner.point.y)};
        max = Point2{std::max(max.x, corner.point.x), std::max(max.y, corner.point.y)};
      }
    }
    t = automatic_structure_tolerance(min, max);
  }

  for (std::uint64_t i = 0; i < records.size(); ++i) {
    const Triangle2d& record = records[i];
    std::array<std::uint64_t, 3> k{};
    for (std::size_t c = 0; c < 3; ++c) {
      // Corners are welded before the triangle is judged, so a record rejected below still leaves
      // its vertices and source ids in the structure.
      k[c] = find_or_add_vertex2d(structure, record.corners[c].point.x, record.corners[c].point.y,
                                  record.corners[c].source_vertex, t);
    }
    // Two corners that fell into the same grid cell leave no triangle.
    if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) continue;
    if (flat_record(record.corners[0].point, record.corners[1].point, record.corners[2].point)) continue;
    // Welding may have moved corners to the point of an earlier one, so a record with a sound
    // shape can still have become thin. The test is repeated on the welded positions for that
    // reason.
    if (too_thin_for_tolerance(structure.vertices[k[0]].position, structure.vertices[k[1]].position,
                               structure.vertices[k[2]].position, t)) {
      continue;
    }

    // The slot number is the place about to be filled, and the vertices' lists refer to the
    // triangle by it.
    const std::uint64_t slot = structure.triangles.size();
    structure.triangles.push_back(StructureTriangle2d{
        corner_attributes ? (*corner_attributes)[i] : std::nullopt,
        materials ? std::optional<std::uint32_t>((*materials)[i]) : std::nullopt,
        record.source_triangle,
        k,
    });
    for (const std::uint64_t v : k) {
      std::vector<std::uint64_t>& list = structure.vertices[v].triangles;
      if (std::find(list.begin(), list.end(), slot) == list.end()) list.push_back(slot);
    }
  }
  return ok_status();
}

std::uint64_t find_or_add_vertex2d(MeshStructure2d& structure, double x, double y, std::int64_t source_id,
                                   double t) {
  // Cells are centred on multiples of t. With t = 0.01, x = 0.014 falls into cell 1 and x = 0.016
  // into cell 2: only the cell decides, neighbouring cells are not searched, and points closer
  // than t can stay apart.
  const StructureCellKey key{nearest_grid_cell(x / t), nearest_grid_cell(y / t)};
  const auto found = structure.cell_map.find(key);
  if (found != structure.cell_map.end()) {
    if (source_id >= 0) structure.vertices[found->second].source_ids.push_back(static_cast<std::uint64_t>(source_id));
    return found->second;
  }
  const std::uint64_t k = structure.vertices.size();
  Vertex2d& vertex = structure.vertices.emplace_back();
  if (source_id >= 0) vertex.source_ids.push_back(static_cast<std::uint64_t>(source_id));
  vertex.position = Point2{x, y};
  // The index equals the vertex's place in the array; the refinement grid relies on this when it
  // stores v.index as a vertex number.
  vertex.index = k;
  structure.cell_map.emplace(key, k);
  return k;
}

std::vector<std::uint64_t> structure2d_edge_triangles(const MeshStructure2d& structure, std::uint64_t a,
                                                      std::uint64_t b) {
  std::vector<std::uint64_t> result;
  structure2d_edge_triangles(structure, a, b, result);
  return result;
}

void structure2d_edge_triangles(const MeshStructure2d& structure, std::uint64_t a, std::uint64_t b,
                                std::vector<std::uint64_t>& result) {
  result.clear();
  // An unknown vertex gives an empty result instead of a read out of range.
  if (a >= structure.vertices.size() || b >= structure.vertices.size()) return;
  const std::vector<std::uint64_t>& list_a = structure.vertices[a].triangles;
  const std::vector<std::uint64_t>& list_b = structure.vertices[b].triangles;
  // Walking the shorter list keeps the number of searches low around a vertex with many triangles.
  // The choice also sets the order of the result, with a tie going to vertex a.
  const bool walk_a = list_a.size() <= list_b.size();
  const std::vector<std::uint64_t>& walked = walk_a ? list_a : list_b;
  const std::vector<std::uint64_t>& other = walk_a ? list_b : list_a;
  for (const std::uint64_t t : walked) {
    if (std::find(other.begin(), other.end(), t) == other.end()) continue;
    if (t < structure.triangles.size() && structure.triangles[t]) result.push_back(t);
  }
}

// Skipped slots leave no gap, so the result can be shorter than the input and its entries need not
// line up with it. Ids shared by several slots, such as the pieces of one fan, are repeated.
std::vector<std::uint32_t> structure2d_source_triangles(const MeshStructure2d& structure,
                                                        std::span<const std::uint64_t> triangles) {
  std::vector<std::uint32_t> result;
  result.reserve(triangles.size());
  for (const std::uint64_t t : triangles) {
    const std::optional<StructureTriangle2d>& slot = structure.triangles[t];
    if (slot && slot->source_triangle) result.push_back(*slot->source_triangle);
  }
  return result;
}

}  // namespace tessel
