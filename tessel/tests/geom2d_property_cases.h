// Deterministic outlines for the planar kernel's property checks: random
// star-shaped outlines, spiral bands and square plates with many holes, each
// from a fixed seed. Only +, -, *, / and comparisons make the coordinates, so
// the native and the WebAssembly builds see bit-identical inputs; both
// summarise their triangulations the same way (summarise_case) so that the
// summaries can be compared across builds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "geom2d/hole_bridging.h"
#include "geom2d/planar_measures.h"
#include "geom2d/point2.h"
#include "geom2d/triangulate.h"

namespace tessel::property_cases {

// splitmix64: a fixed, portable sequence (the standard distributions are not
// the same across standard libraries).
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  std::uint64_t state_;
};

// A point on the unit circle at `turn` quarter turns (0 <= turn < 4), through
// the rational parametrisation of each quarter arc: angles are monotone in
// `turn` without calling sin or cos.
inline Point2 circle_point(double turn) {
  const int quadrant = static_cast<int>(turn);
  const double u = turn - quadrant;
  const double d = 1.0 + u * u;
  Point2 p{(1.0 - u * u) / d, 2.0 * u / d};
  for (int k = 0; k < quadrant; ++k) p = Point2{-p.y, p.x};
  return p;
}

// n vertices at increasing angles around the origin, radii in
// [base, base + spread), counter-clockwise.
inline std::vector<Point2> radial_outline(std::uint64_t n, std::uint64_t seed, double base, double spread) {
  Random random(seed);
  std::vector<Point2> points;
  points.reserve(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    const double turn = 4.0 * (static_cast<double>(i) + 0.8 * random.unit()) / static_cast<double>(n);
    const double radius = base + spread * random.unit();
    points.push_back(circle_point(turn) * radius);
  }
  return points;
}

// A spiky star-shaped outline, radii in [0.3, 1.3); `clockwise` reverses it.
inline std::vector<Point2> star_outline(std::uint64_t n, std::uint64_t seed, bool clockwise) {
  std::vector<Point2> points = radial_outline(n, seed, 0.3, 1.0);
  if (clockwise) return std::vector<Point2>(points.rbegin(), points.rend());
  return points;
}

// A gently rippled, nearly round outline, radii within 2% of 1.
inline std::vector<Point2> blob_outline(std::uint64_t n, std::uint64_t seed) {
  return radial_outline(n, seed, 0.98, 0.04);
}

// A band of half-width 0.3 around a spiral whose radius grows by 1 per turn
// (about 200 steps a turn): `steps` points out along the outer side, then
// back along the inner side.
inline std::vector<Point2> spiral_outline(std::uint64_t steps, std::uint64_t seed) {
  Random random(seed);
  const double t = 0.015709255323664916;  // tan(pi / 200)
  const double c = (1.0 - t * t) / (1.0 + t * t);
  const double s = 2.0 * t / (1.0 + t * t);
  std::vector<Point2> directions;
  Point2 direction{1.0, 0.0};
  for (std::uint64_t i = 0; i < steps; ++i) {
    directions.push_back(direction);
    direction = Point2{c * direction.x - s * direction.y, s * direction.x + c * direction.y};
  }
  std::vector<Point2> points;
  for (std::uint64_t i = 0; i < steps; ++i) {
    const double radius = 1.0 + static_cast<double>(i) / 200.0 + 0.3 + 0.05 * random.unit();
    points.push_back(directions[i] * radius);
  }
  for (std::uint64_t i = steps; i-- > 0;) {
    const double radius = 1.0 + static_cast<double>(i) / 200.0 - 0.3 - 0.05 * random.unit();
    points.push_back(directions[i] * radius);
  }
  return points;
}

struct PlateWithHoles {
  std::vector<Point2> outer;
  std::vector<std::vector<Point2>> holes;
};

// A side x side plate with k x k holes, one per cell: squares and diamonds of
// random size and offset, listed in either direction.
inline PlateWithHoles plate_with_holes(double side, std::uint64_t k, std::uint64_t seed) {
  Random random(seed);
  PlateWithHoles plate{{{0.0, 0.0}, {side, 0.0}, {side, side}, {0.0, side}}, {}};
  const double cell = side / static_cast<double>(k + 1);
  for (std::uint64_t row = 0; row < k; ++row) {
    for (std::uint64_t column = 0; column < k; ++column) {
      const double half = cell * (0.15 + 0.2 * random.unit());
      const Point2 centre{cell * (static_cast<double>(column) + 1.0 + 0.2 * (random.unit() - 0.5)),
                          cell * (static_cast<double>(row) + 1.0 + 0.2 * (random.unit() - 0.5))};
      std::vector<Point2> hole;
      if (random.unit() < 0.5) {
        hole = {{centre.x - half, centre.y - half}, {centre.x + half, centre.y - half},
                {centre.x + half, centre.y + half}, {centre.x - half, centre.y + half}};
      } else {
        hole = {{centre.x, centre.y - half}, {centre.x + half, centre.y},
                {centre.x, centre.y + half}, {centre.x - half, centre.y}};
      }
      if (random.unit() < 0.5) hole = std::vector<Point2>(hole.rbegin(), hole.rend());
      plate.holes.push_back(std::move(hole));
    }
  }
  return plate;
}

struct Case {
  std::string name;
  std::vector<Point2> outline;  // for plates: the bridged outline
};

inline std::vector<Case> all_cases() {
  std::vector<Case> cases;
  for (const std::uint64_t n : {3u, 17u, 99u, 100u, 250u, 1000u}) {
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
      cases.push_back({"star-" + std::to_string(n) + "-" + std::to_string(seed), star_outline(n, seed, false)});
      cases.push_back({"star-cw-" + std::to_string(n) + "-" + std::to_string(seed), star_outline(n, seed + 100, true)});
    }
  }
  for (const std::uint64_t steps : {60u, 400u, 900u}) {
    cases.push_back({"spiral-" + std::to_string(steps), spiral_outline(steps, steps)});
  }
  for (const std::uint64_t k : {1u, 3u, 8u, 14u}) {
    const PlateWithHoles plate = plate_with_holes(10.0, k, k);
    std::optional<std::vector<Point2>> merged = merge_holes_into_outline(plate.outer, plate.holes);
    cases.push_back({"plate-" + std::to_string(k * k), merged ? std::move(*merged) : std::vector<Point2>{}});
  }
  return cases;
}

// One line per case: name, vertex count, triangle count (or "absent"), an
// FNV-1a checksum of the indices and the triangles' signed area sum (%.17g).
inline std::string summarise_case(const Case& c) {
  const std::optional<std::vector<std::uint64_t>> triangles = triangulatePolygon(c.outline, false);
  char line[256];
  if (!triangles) {
    std::snprintf(line, sizeof line, "%s %zu absent", c.name.c_str(), c.outline.size());
    return line;
  }
  std::uint64_t checksum = 0xcbf29ce484222325ull;
  double area = 0.0;
  for (std::size_t i = 0; i < triangles->size(); ++i) {
    checksum = (checksum ^ (*triangles)[i]) * 0x100000001b3ull;
  }
  for (std::size_t i = 0; i + 2 < triangles->size(); i += 3) {
    const Point2 corners[3] = {c.outline[(*triangles)[i]], c.outline[(*triangles)[i + 1]],
                               c.outline[(*triangles)[i + 2]]};
    area += polygon_area_2d(corners);
  }
  std::snprintf(line, sizeof line, "%s %zu %zu %016llx %.17g", c.name.c_str(), c.outline.size(),
                triangles->size() / 3, static_cast<unsigned long long>(checksum), area);
  return line;
}

}  // namespace tessel::property_cases
