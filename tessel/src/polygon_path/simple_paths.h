// From input loops to simple polygon paths: each loop is cleaned of
// near-duplicate neighbours and then cut at crossings, one at a time, until no
// piece crosses itself. Pieces keep the points and direction of their loop.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "geom2d/point2.h"
#include "polygon_path/polygon_path.h"

namespace tessel {

// Drops points within max(1e-6 * box diagonal, 1e-9) of the point kept before
// them; the last point is judged against the input point before it and
// against point 0. Absent for fewer than 3 points; the result may be shorter.
std::optional<std::vector<Point2>> clean_loop(std::span<const Point2> points);

// Cuts the path at its lowest-numbered crossing edge i (crossed by a later
// edge j at X) into piece 1 (points i+1 .. j, X) and piece 2 (points 0 .. i,
// X, points j+1 .. n-1), each cleaned. Absent when the path has no crossing.
std::optional<std::pair<PolygonPath, PolygonPath>> split_at_first_crossing(PolygonPath path);

// The crossing-free paths of all loops: for each loop in input order, its
// pieces in the order they were finished (the piece holding the loop's first
// point before the cut-out piece). Loops of fewer than 3 points are dropped.
std::vector<PolygonPath> build_polygon_paths(std::span<const std::vector<Point2>> loops);

}  // namespace tessel
