// The classification report of a structure: whether its surface is closed
// and manifold, its holes, its defects, its parts, its orientability,
// volume, area and bounds. classify_mesh runs the analyses and keeps only
// what the report needs of them (mostly their lengths).
#pragma once

#include <cstdint>
#include <vector>

#include "bvh/aabb.h"
#include "structure/mesh_structure.h"

namespace tessel {

struct HoleInfo {
  std::uint64_t edgeCount = 0;  // vertices of the hole's boundary loop, at least 3
  double perimeter = 0;
  Point3 center;  // mean of the loop's vertex positions
  Point3 normal;  // unit Newell normal in the loop's traversal order
};

enum class WatertightClass : std::uint8_t {
  ManifoldWatertight = 0,  // no boundary edge, no non-manifold edge or vertex
  Watertight = 1,          // one of those, but no unlined stretch of an open edge
  NonWatertight = 2,       // a boundary edge and an unlined stretch
};

// The report's text for the class.
const char* watertight_class_text(WatertightClass c);

struct ClassifyReport {
  std::vector<HoleInfo> holes;      // largest perimeter first
  std::uint64_t triangleCount = 0;  // live triangles
  std::uint64_t positionCount = 0;  // welded vertices of live triangles
  std::uint64_t boundaryEdgeCount = 0;
  std::uint64_t nonManifoldEdgeCount = 0;
  std::uint64_t nonManifoldVertexCount = 0;
  std::uint64_t tJunctionCount = 0;
  std::uint64_t degenerateTriangleCount = 0;
  std::uint64_t duplicateTriangleCount = 0;
  std::uint64_t componentCount = 0;
  std::int64_t selfIntersectionCount = -1;  // -1 when the search did not run
  double volume = 0;                        // signed: positive for a closed surface facing outwards
  double surfaceArea = 0;
  Aabb aabb;  // over all positions, also unused ones
  bool isOrientable = true;
  WatertightClass watertightClass = WatertightClass::ManifoldWatertight;
};

// dsi selects the self-intersection search. The searches of the open rim
// (gaps, t-junctions, loops) run only when there are boundary edges.
ClassifyReport classify_mesh(const MeshStructure& s, bool dsi);

// The hole of one boundary loop, measured on its welded positions.
HoleInfo measure_hole(const MeshStructure& s, const std::vector<std::uint32_t>& loop);

}  // namespace tessel
