// The exact test of the self-intersection search: do two triangles really
// cross? Triangles that share an edge or a corner, lie side by side in one
// plane or touch within the tolerance t do not; they cross when their
// interiors meet along a piece of line longer than t, or, in one plane,
// overlap by more than t. Every test takes one absolute tolerance (model
// units); minima and maxima pass over NaN operands.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "predicates/triangle.h"

namespace tessel {

using Corners3 = std::array<Point3, 3>;

// A is the triangle with the smaller index.
bool triangles_cross(const Corners3& a, const Corners3& b, double t);

// What the crossing test derives from one triangle alone at tolerance t, for
// a search that tests each triangle against many: its plane, absent when the
// triangle is negligible at t or has no plane (it then crosses nothing), and
// the margin of point_strictly_inside_triangle, max(its default tolerance, t).
struct CrossingFrame {
  std::optional<Plane> plane;
  double inside_margin = 0;
};

CrossingFrame crossing_frame(const Corners3& p, double t);

// triangles_cross on triangles with their frames at the same t.
bool framed_triangles_cross(const Corners3& a, const CrossingFrame& fa, const Corners3& b, const CrossingFrame& fb,
                            double t);

// An edge shorter than tol, or twice the area at most tol^2.
bool is_negligible_triangle(const Corners3& p, double tol);

// At most one point per corner, so the list lives in place: the search
// makes two of them for most pairs it tests.
struct SectionPoints {
  std::array<Point3, 3> slots;
  std::size_t count = 0;

  std::span<const Point3> points() const { return {slots.data(), count}; }
};

// The triangle's corners within tol of the plane and the crossings of its
// edges that run from one side beyond tol to the other; a point within tol
// of one already listed is left out.
SectionPoints plane_section_points(const Corners3& p, const Plane& plane, double tol);

// Farther than max(the triangle's default tolerance, tol) inside all three
// edges, in the triangle's plane within that distance; either winding.
bool point_strictly_inside_triangle(Point3 x, const Corners3& p, double tol);

// Overlap of two triangles' interiors in 2-D by more than tol: a centroid
// or a corner of one strictly inside the other, or two edges crossing
// strictly.
bool triangle_interiors_overlap_2d(const Triangle2& a, const Triangle2& b, double tol);

}  // namespace tessel
