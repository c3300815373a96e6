// A point or vector in a plane's own frame: x then y, both f64.
#pragma once

namespace tessel {

struct Point2 {
  double x;
  double y;
};

inline bool operator==(const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }
inline Point2 operator+(const Point2& a, const Point2& b) { return {a.x + b.x, a.y + b.y}; }
inline Point2 operator-(const Point2& a, const Point2& b) { return {a.x - b.x, a.y - b.y}; }
inline Point2 operator*(const Point2& a, double s) { return {a.x * s, a.y * s}; }

// cross(u, v) = u.x*v.y - u.y*v.x, positive when v turns counter-clockwise from u.
inline double cross(const Point2& u, const Point2& v) { return u.x * v.y - u.y * v.x; }
inline double dot(const Point2& u, const Point2& v) { return u.x * v.x + u.y * v.y; }

}  // namespace tessel
