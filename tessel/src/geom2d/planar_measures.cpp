// Planar measures: the overlap area clips the first triangle by the three
// edge lines of the second (Sutherland-Hodgman), after two cheap separation
// tests have turned away pairs without common area.
#include "geom2d/planar_measures.h"

#include <cmath>
#include <vector>

namespace tessel {
namespace {

// Side value of p against the directed line a -> b: positive on its left.
double side_value(const Point2& a, const Point2& b, const Point2& p) { return cross(b - a, p - a); }

// Side value of edge e's opposite corner: the sign of the triangle's own side.
double reference_value(const PlaneTriangle& t, int e) {
  return side_value(t[e], t[(e + 1) % 3], t[(e + 2) % 3]);
}

}  // namespace

double polygon_area_2d(std::span<const Point2> outline) {
  if (outline.size() < 3) return 0.0;
  double sum = 0.0;
  Point2 previous = outline.back();
  for (const Point2& current : outline) {
    sum += previous.x * current.y - previous.y * current.x;
    previous = current;
  }
  return sum * 0.5;
}

bool triangles_separated_2d(const PlaneTriangle& first, const PlaneTriangle& second) {
  for (int e = 0; e < 3; ++e) {
    const double r = reference_value(first, e);
    if (r == 0.0) continue;
    bool separates = true;
    for (const Point2& corner : second) {
      if (side_value(first[e], first[(e + 1) % 3], corner) * r > 0.0) {
        separates = false;
        break;
      }
    }
    if (separates) return true;
  }
  return false;
}

double triangle_overlap_area_2d(const PlaneTriangle& first, const PlaneTriangle& second) {
  if (triangles_separated_2d(first, second) || triangles_separated_2d(second, first)) return 0.0;
  // A second triangle with collinear corners has no area to share; its edge
  // lines would cut nothing away, so it is answered here.
  if (reference_value(second, 0) == 0.0 && reference_value(second, 1) == 0.0 &&
      reference_value(second, 2) == 0.0) {
    return 0.0;
  }

  std::vector<Point2> polygon(first.begin(), first.end());
  std::vector<Point2> cut;
  for (int e = 0; e < 3; ++e) {
    if (polygon.empty()) return 0.0;
    const Point2 a = second[e];
    const Point2 b = second[(e + 1) % 3];
    const Point2 d = b - a;
    const double r = reference_value(second, e);
    auto inside = [&](const Point2& p) { return side_value(a, b, p) * r >= 0.0; };
    auto crossing = [&](const Point2& previous, const Point2& current) {
      const double denominator = d.y * (current.x - previous.x) - d.x * (current.y - previous.y);
      if (denominator == 0.0) return previous;
      const double t = side_value(a, b, previous) / denominator;
      return previous + (current - previous) * t;
    };

    cut.clear();
    Point2 previous = polygon.back();
    bool previous_inside = inside(previous);
    for (const Point2& current : polygon) {
      const bool current_inside = inside(current);
      if (current_inside) {
        if (!previous_inside) cut.push_back(crossing(previous, current));
        cut.push_back(current);
      } else if (previous_inside) {
        cut.push_back(crossing(previous, current));
      }
      previous = current;
      previous_inside = current_inside;
    }
    polygon.swap(cut);
  }
  if (polygon.size() < 3) return 0.0;
  return std::fabs(polygon_area_2d(polygon));
}

}  // namespace tessel
