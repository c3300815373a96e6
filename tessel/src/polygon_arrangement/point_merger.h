// The merged points of one arrangement call: a point within the tolerance of
// a stored point takes that point's id, found through a hash grid whose cell
// size is the tolerance.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geom2d/point2.h"
#include "seeded_hash.h"

namespace tessel {

class PointMerger {
 public:
  PointMerger(double tolerance, std::uint64_t hash_seed);

  // The id of the first stored point within the tolerance of p, visiting the
  // 3 x 3 cells around p's cell (x offset outer, y offset inner) and each
  // cell's points in storage order; p is appended when none is that close.
  std::uint64_t merge_point(Point2 p);

  const std::vector<Point2>& points() const { return points_; }
  double tolerance() const { return tolerance_; }

 private:
  using CellKey = std::pair<std::int64_t, std::int64_t>;

  CellKey cell_of(Point2 p) const;

  std::vector<Point2> points_;
  std::unordered_map<CellKey, std::vector<std::uint64_t>, SeededHash> cells_;
  double tolerance_;
};

}  // namespace tessel
