// Removing the redundant crossings among one fragment's kept triangles.
// Every cut of the splitter runs along a candidate's whole plane across the
// piece, so two cuts whose candidates never meet each other on the other
// surface still cross inside the fragment, and the crossing becomes a corner
// of the kept pieces around it. Such a corner bounds nothing: kept triangles
// of the fragment fill all around it, or a straight half around it with a
// cut through it bounding the other half. Near the rim of a small cut (a
// cone's apex poking through a large face) the crossings of the cone's face
// planes lie just outside the rim, within a weld tolerance of its corners,
// and the weld joined them to those corners and folded the face there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "clip/fragment.h"
#include "geom2d/point2.h"

namespace tessel {

// A corner of one of the fragment's triangles, by position, marked when the
// last pass removed or made a triangle at its position.
struct CrossingCorner {
  Point3 position;
  std::uint32_t triangle;  // index among the fragment's triangles
  std::uint16_t slot;
  std::uint16_t changed;
};

// A distinct corner position and its index among the distinct positions.
struct CrossingPosition {
  Point3 position;
  std::uint32_t index;
};

// A triangle (x, a, b) around a crossing x, with its rays from x in the
// outline's plane, a pseudo-angle of the first and its place among the
// crossing's triangles.
struct CrossingSector {
  double angle;
  std::uint32_t order;
  Corner a, b;
  Point2 da, db;
};

// The removal's working lists, reused across fragments for their capacity:
// the triangles' dead flags, their corners in position order, the sectors
// around one crossing and a hole's rim (its corners and their points in the
// outline's plane); the first sort's position table (open addressing), each
// corner's distinct position, each distinct position's first corner, corner
// count and place, and the sorted copy.
struct CrossingScratch {
  std::vector<std::uint8_t> dead;
  std::vector<CrossingCorner> corners;
  std::vector<std::uint32_t> position_table;
  std::vector<std::uint32_t> position_of;
  std::vector<std::uint32_t> position_first;
  std::vector<std::uint32_t> position_count;
  std::vector<CrossingPosition> position_order;
  std::vector<CrossingCorner> sorted;
  std::vector<CrossingSector> sectors;
  std::vector<Corner> rim;
  std::vector<Point2> rim_points;
};

// out[start, end) are the kept triangles of one fragment with this outline,
// counter-clockwise seen from its normal. Each redundant crossing (a corner
// of these triangles that is no outline corner, whose triangles are all kept
// on a coplanar face or all by the point test and, in the straight case,
// which lies off the outline) goes, and the hole its triangles leave is filled by
// a fan from one corner of the hole's rim that sees the whole rim, when one
// does: no corner moves and the triangles cover the same region. Live
// triangles keep their order; the fills follow them.
void remove_redundant_crossings(std::span<const Corner> outline, std::vector<Fragment>& out, std::size_t start,
                                CrossingScratch& scratch);

}  // namespace tessel
