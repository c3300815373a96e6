// Point merging on a hash grid.
#include "polygon_arrangement/point_merger.h"

#include <cmath>
#include <limits>

namespace tessel {

namespace {

// floor(v) as a signed 64-bit integer, saturating at the range; NaN gives 0.
std::int64_t floor_to_cell(double v) {
  if (std::isnan(v)) return 0;
  const double f = std::floor(v);
  if (f >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (f < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(f);
}

// c + d, held inside the signed 64-bit range so that saturated cells stay valid.
std::int64_t offset_cell(std::int64_t c, int d) {
  if (d > 0 && c == std::numeric_limits<std::int64_t>::max()) return c;
  if (d < 0 && c == std::numeric_limits<std::int64_t>::min()) return c;
  return c + d;
}

}  // namespace

PointMerger::PointMerger(double tolerance, std::uint64_t hash_seed)
    : cells_(0, SeededHash{hash_seed}), tolerance_(tolerance) {}

PointMerger::CellKey PointMerger::cell_of(Point2 p) const {
  return {floor_to_cell(p.x / tolerance_), floor_to_cell(p.y / tolerance_)};
}

std::uint64_t PointMerger::merge_point(Point2 p) {
  const CellKey cell = cell_of(p);
  const double limit = tolerance_ * tolerance_;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      const auto found = cells_.find({offset_cell(cell.first, dx), offset_cell(cell.second, dy)});
      if (found == cells_.end()) continue;
      for (const std::uint64_t id : found->second) {
        const Point2 d = points_[id] - p;
        if (d.x * d.x + d.y * d.y <= limit) return id;
      }
    }
  }
  const std::uint64_t id = points_.size();
  points_.push_back(p);
  cells_[cell].push_back(id);
  return id;
}

}  // namespace tessel
