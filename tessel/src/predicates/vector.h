// Point and vector arithmetic in f64 (3-D here, 2-D in geom2d/point2.h) shared by the predicates, the structure
// and the bounding-volume hierarchy: the NaN-skipping minimum and maximum and
// the one normalisation rule of the mesh library.
#pragma once

#include <cmath>

#include "geom2d/point2.h"
#include "tessel/mesh.h"

namespace tessel {

inline Point3 operator+(Point3 a, Point3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 operator-(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 operator*(Point3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Point3 operator/(Point3 a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3 cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length_sq(Point3 a) { return dot(a, a); }
inline double length(Point3 a) { return std::sqrt(length_sq(a)); }
inline double length_sq_2d(Point2 a) { return dot(a, a); }
inline double length_2d(Point2 a) { return std::sqrt(length_sq_2d(a)); }

// Minimum and maximum that answer the other operand when one is NaN, and NaN
// only when both are; box unions, slab tests and longest edges rely on it.
// (a != a holds only for NaN; the forms compile without branches.)
inline double nan_min(double a, double b) { return (b < a || a != a) ? b : a; }
inline double nan_max(double a, double b) { return (b > a || a != a) ? b : a; }

// Below this length a vector has no usable direction.
inline constexpr double kMinNormalLength = 0x1p-52;

inline Point3 normalize(Point3 v) {
  const double len = length(v);
  if (len < kMinNormalLength) return {};
  return v / len;
}

}  // namespace tessel
