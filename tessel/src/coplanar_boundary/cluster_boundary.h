// Boundary loops of a coplanar cluster: one operand's facing group of
// projected triangles welded into a planar structure, split at T-junctions,
// divided into groups of edge-connected compatible triangles, and each
// group's boundary traced into closed, thinned loops.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "mesh_structure2d/boundary_loops.h"
#include "mesh_structure2d/structure2d.h"

namespace tessel {

using LoopPoint = BoundaryPoint2d;
using ClusterLoop = std::vector<LoopPoint>;

struct BoundaryOptions {
  // One key per triangle; triangles of different keys never share a group.
  std::span<const std::uint32_t> group_keys;
  // One record per triangle: corner normals and texture coordinates.
  std::span<const std::optional<TriangleCornerAttributes2d>> attributes;
  // Splits the structure at T-junctions; without it, groups of two or more
  // loops lose the loops below the minimum areas.
  bool refine = true;
  double min_relative_area = 0.001;
  double min_absolute_area = 0.001;
};

struct BoundaryReport {
  std::vector<std::uint32_t> dropped_ids;   // in no group
  std::vector<std::uint32_t> untraced_ids;  // of groups whose boundary does not close
};

struct TracedGroup {
  std::vector<std::uint32_t> source_ids;  // per structure triangle, ascending slot
  std::vector<ClusterLoop> loops;        // closed, at least three points each
};

// Appends to the report; there is no error result.
std::vector<TracedGroup> trace_cluster_boundary(std::span<const Triangle2d> triangles, const BoundaryOptions& options,
                                                BoundaryReport& report);

// The closed chains of more than two points, thinned; absent when an open
// chain has more than two points.
std::optional<std::vector<ClusterLoop>> collect_group_loops(std::span<const BoundaryLoop2d> chains,
                                                             const BoundaryOptions& options);

// One flag per point: the point lies within the tolerance of the line
// through its two neighbours (false when they coincide).
std::vector<bool> collinear_vertex_flags(std::span<const LoopPoint> loop, double tolerance);

// The loop without points on straight runs, at least three points, in its
// cyclic order starting at the lowest kept index.
ClusterLoop simplify_loop(ClusterLoop loop, double tolerance);

// simplify_loop with tolerance 1e-7 on every loop, in place.
std::vector<ClusterLoop> simplify_loops(std::vector<ClusterLoop> loops);

// The loops of at least the threshold's area, and loop `largest` always.
std::vector<ClusterLoop> drop_small_loops(std::vector<ClusterLoop> loops, std::uint64_t largest,
                                           std::span<const double> areas, double threshold);

}  // namespace tessel
