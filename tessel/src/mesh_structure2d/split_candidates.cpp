// Grid-limited search for vertices lying inside triangle edges.
#include "mesh_structure2d/split_candidates.h"

#include <algorithm>
#include <cmath>

namespace tessel {

// Sorts vertices into a uniform grid and uses it to shortlist, for each triangle edge, the
// vertices that the exact test then accepts or rejects. The constructor lays finite vertices out
// row by row with a counting sort, and collect_near reads spans of that layout. Filling and
// querying share the same clamped cell functions, so a query reaching past the box ends in the
// border cells. Vertices without a finite position sit in no cell and join every shortlist.
PlaneVertexGrid::PlaneVertexGrid(const MeshStructure2d& structure) : vertex_count_(structure.vertices.size()) {
  double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
  double largest = 0;
  std::uint64_t placed = 0;
  for (const Vertex2d& v : structure.vertices) {
    const Point2 p = v.position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    ++placed;
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
    largest = std::max({largest, std::fabs(p.x), std::fabs(p.y)});
  }
  // The edge test works on differences of positions; its rounding error stays
  // far below this many units of the largest coordinate.
  slack_ = 1e-12 * largest;
  if (placed == 0) {
    for (const Vertex2d& v : structure.vertices) unplaced_.push_back(v.index);
    start_.assign(2, 0);
    return;
  }
  // About one cell per vertex: 100 placed vertices give 11 columns and 11 rows, 121 cells.
  cells_ = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(placed))) + 1;
  min_ = Point2{min_x, min_y};
  // A box without width gets the factor 0, which avoids a division by zero and puts every vertex
  // into column 0.
  inv_width_ = max_x > min_x ? static_cast<double>(cells_) / (max_x - min_x) : 0;
  inv_height_ = max_y > min_y ? static_cast<double>(cells_) / (max_y - min_y) : 0;

  std::vector<std::uint64_t> cell_of_vertex(structure.vertices.size(), 0);
  start_.assign(cells_ * cells_ + 1, 0);
  for (const Vertex2d& v : structure.vertices) {
    const Point2 p = v.position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      unplaced_.push_back(v.index);
      continue;
    }
    cell_of_vertex[v.index] = row_of(p.y) * cells_ + column_of(p.x);
    // Counts are stored one place up, so that the running sum turns them into start offsets. Cells
    // holding 2, 0 and 3 vertices give the offsets 0, 2, 2, 5.
    ++start_[cell_of_vertex[v.index] + 1];
  }
  for (std::uint64_t c = 0; c < cells_ * cells_; ++c) start_[c + 1] += start_[c];
  ids_.resize(placed);
  // One write cursor per cell, copied so that start_ stays intact. Visiting vertices in index
  // order keeps each cell ascending.
  std::vector<std::uint64_t> fill(start_.begin(), start_.end() - 1);
  for (const Vertex2d& v : structure.vertices) {
    const Point2 p = v.position;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
    ids_[fill[cell_of_vertex[v.index]]++] = v.index;
  }
}

std::uint64_t PlaneVertexGrid::column_of(double x) const {
  const double c = std::floor((x - min_.x) * inv_width_);
  // Written as a negation so that NaN goes to column 0 along with negative values.
  if (!(c > 0)) return 0;
  // The cap at 1e18 comes before the cast because converting a double beyond the integer's range
  // is undefined. The largest x maps to cells_ itself and is clamped into the last column.
  return std::min(static_cast<std::uint64_t>(std::min(c, 1e18)), cells_ - 1);
}

std::uint64_t PlaneVertexGrid::row_of(double y) const {
  const double c = std::floor((y - min_.y) * inv_height_);
  if (!(c > 0)) return 0;
  return std::min(static_cast<std::uint64_t>(std::min(c, 1e18)), cells_ - 1);
}

void PlaneVertexGrid::collect_near(Point2 a, Point2 b, double reach, std::vector<std::uint64_t>& out) const {
  out.clear();
  const bool finite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y) &&
                      std::isfinite(reach);
  if (!finite) {
    for (std::uint64_t k = 0; k < vertex_count_; ++k) out.push_back(k);
    return;
  }
  if (!ids_.empty()) {
    const std::uint64_t c0 = column_of(std::min(a.x, b.x) - reach);
    const std::uint64_t c1 = column_of(std::max(a.x, b.x) + reach);
    const std::uint64_t r0 = row_of(std::min(a.y, b.y) - reach);
    const std::uint64_t r1 = row_of(std::max(a.y, b.y) + reach);
    for (std::uint64_t r = r0; r <= r1; ++r) {
      const std::uint64_t first = start_[r * cells_ + c0];
      // Cells of one row are adjacent in ids_, so a single range covers columns c0 to c1.
      const std::uint64_t last = start_[r * cells_ + c1 + 1];
      out.insert(out.end(), ids_.begin() + static_cast<std::ptrdiff_t>(first),
                 ids_.begin() + static_cast<std::ptrdiff_t>(last));
    }
  }
  out.insert(out.end(), unplaced_.begin(), unplaced_.end());
  // Rows are appended one after another, so sorting is needed to restore the index order on which
  // the order of candidates depends.
  std::sort(out.begin(), out.end());
}

std::vector<SplitCandidate> collect_split_candidates(const MeshStructure2d& structure, const PlaneVertexGrid& grid,
                                                     double t) {
  std::vector<SplitCandidate> candidates;
  std::vector<std::uint64_t> near;
  for (const std::optional<StructureTriangle2d>& slot : structure.triangles) {
    if (!slot) continue;
    const std::array<std::uint64_t, 3>& corners = slot->vertices;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::uint64_t a = corners[i];
      const std::uint64_t b = corners[(i + 1) % 3];
      const Point2 pa = structure.vertices[a].position;
      const Point2 o = structure.vertices[b].position - pa;
      const double length2 = dot(o, o);
      // For a positive t this also drops edges of length zero before the divisions below.
      if (t * t > length2) continue;
      const double length = std::sqrt(length2);
      // The margin t as a fraction of the edge: t = 0.01 on an edge of length 2 leaves the range
      // 0.005 to 0.995. An edge no longer than 2t leaves no range at all.
      const double lo = t / length;
      const double hi = 1 - lo;
      grid.collect_near(pa, structure.vertices[b].position, 2 * t + grid.slack(), near);
      for (const std::uint64_t r : near) {
        if (r == corners[0] || r == corners[1] || r == corners[2]) continue;
        const Point2 s = structure.vertices[r].position - pa;
        // The cross product over the length is the distance from the edge's line. For an edge from
        // (0, 0) to (4, 0) and a vertex at (1, 0.5) it is 2 / 4 = 0.5.
        const double distance = std::fabs(s.y * o.x - s.x * o.y) / length;
        // The negated form also rejects a NaN distance.
        if (!(distance <= t)) continue;
        const double u = dot(s, o) / length2;
        if (lo < u && u < hi) candidates.push_back(SplitCandidate{a, b, r});
      }
    }
  }
  return candidates;
}

}  // namespace tessel
