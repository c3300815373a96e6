// The triangle-against-triangle contact test with its coplanar
// classification, and the segment tests it is built from. Contact is
// inclusive: triangles sharing only an edge or a corner touch.
#pragma once

#include <cstdint>

#include "predicates/triangle.h"

namespace tessel {

enum class TriangleContact : std::uint8_t {
  Disjoint = 0,
  Intersecting = 1,
  CoplanarOverlap = 2,
};

// Contact of the 2-D segments p0p1 and q0q1 within the absolute tolerance.
// Collinear segments that coincide exactly or only meet end to end are not
// reported here; the callers' corner tests report them.
bool segments_touch_2d(Point2 p0, Point2 p1, Point2 q0, Point2 q1, double tolerance);

// Contact of the segment pq with a triangle within the absolute tolerance.
bool segment_touches_triangle(Point3 p, Point3 q, const Triangle& t, double tolerance);

// Overlap of two triangles already projected into one plane.
bool coplanar_triangles_overlap(const Triangle2& a, const Triangle2& b, double tolerance);

// The exact pair test with an absolute tolerance, for triangles_intersect.
bool triangle_pair_intersects(const Triangle& t1, const Triangle& t2, double tolerance);

// Tolerances from the triangles' own sizes; a box pre-test runs before the
// planes are used.
TriangleContact triangles_intersect(const Triangle& t1, const Triangle& t2);

// The same for triangles whose planes are known, for a triangle that meets
// many others: every value the planes give is the one triangle_plane's would.
TriangleContact triangles_intersect(const PlanedTriangle& t1, const PlanedTriangle& t2);

}  // namespace tessel
