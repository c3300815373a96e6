// Predicates on single triangles: the plane, the degeneracy test and the
// point-in-triangle tests in 2-D and 3-D, with the relative tolerances they
// are built on. Every test is inclusive: touching within the tolerance counts.
#pragma once

#include <cstdint>
#include <optional>

#include "predicates/vector.h"

namespace tessel {

struct Triangle {
  Point3 a, b, c;
};

struct Triangle2 {
  Point2 a, b, c;
};

// Unit normal along (b - a) x (c - a); normal.p + d is the signed distance of p.
struct Plane {
  Point3 normal;
  double d = 0;

  double distance(Point3 p) const { return dot(normal, p) + d; }
};

// factor x length, floored at 1e-15 (also when the product is NaN): the shape
// of every relative tolerance of the predicates.
double relative_tolerance(double factor, double length);

// The longest edge: the square root of the largest squared edge length, where
// the maximum skips a NaN operand.
double longest_edge_sq(Point3 a, Point3 b, Point3 c);
double longest_edge(Point3 a, Point3 b, Point3 c);
double longest_edge(const Triangle& t);
double longest_edge(const Triangle2& t);

// max(1e-7 x longest edge, 1e-15).
double default_tolerance(const Triangle& t);

std::optional<Plane> triangle_plane(Point3 a, Point3 b, Point3 c);
inline std::optional<Plane> triangle_plane(const Triangle& t) { return triangle_plane(t.a, t.b, t.c); }

bool is_degenerate_triangle(Point3 a, Point3 b, Point3 c);

// A triangle with the plane triangle_plane gives it and its longest edge,
// for a triangle that meets many others in the contact tests.
struct PlanedTriangle {
  Triangle triangle;
  Plane plane;
  double longest = 0;
};

// None when triangle_plane gives none.
std::optional<PlanedTriangle> planed_triangle(const Triangle& t);

// None when is_degenerate_triangle holds, which also covers every triangle
// without a plane.
std::optional<PlanedTriangle> proper_planed_triangle(const Triangle& t);

bool point_in_triangle_2d(Point2 p, const Triangle2& t);

// Which axis a normal's dominant-axis projection drops.
enum class DroppedAxis : std::uint8_t { X, Y, Z };

// Drops x when |nx| is strictly the largest, else y when |ny| > |nz|, else z:
// ties go to the later axis.
DroppedAxis dominant_axis(Point3 normal);
Point2 project(Point3 p, DroppedAxis dropped);
Triangle2 project(const Triangle& t, DroppedAxis dropped);

// tolerance is an absolute plane distance; without one the triangle's
// default tolerance applies.
bool point_in_triangle_3d(Point3 p, const Triangle& t, std::optional<double> tolerance = std::nullopt);

}  // namespace tessel
