// A property test of the boolean folds over random pairs of closed
// primitives (UV spheres, cylinders, cones, boxes, tori of 8 to 128
// segments), rotated, scaled and moved at random, some placed to touch or to
// share a face: every result is closed and manifold by the classification
// report, and the volumes obey inclusion-exclusion,
// vol(A u B) + vol(A n B) = vol(A) + vol(B) and vol(A - B) = vol(A) - vol(A n B).
// One large pair stands beside them: the boolean benchmark's UV sphere of
// 200,000 triangles minus its translated copy, whose thin cuts along the
// long curved rim a repair of the clean-up once left pinched, and so do the
// seeds of longer sweeps that once failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "boolean_fixtures.h"
#include "classifier/classify_report.h"
#include "mesh_checks.h"
#include "structure/mesh_structure.h"
#include "tessel/boolean.h"

namespace tessel {
namespace {

// Coarse pairs (8 to 40 segments) are cheap and cover the placements; fine
// ones (8 to 128) give the thin slivers along a curved cut that once left
// cracks and folds. A longer sweep runs with TESSEL_PROPERTY_SEEDS coarse
// seeds (a fifth as many fine ones) and TESSEL_PROPERTY_SEGMENTS as the
// fine pairs' most segments.
constexpr int kCoarseSeeds = 120;
constexpr int kCoarseSegments = 40;
constexpr int kFineSeeds = 24;
constexpr int kFineSegments = 128;
constexpr double kVolumeTolerance = 1e-6;

int setting(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  const int value = std::atoi(text);
  return value > 0 ? value : fallback;
}

int coarse_seeds() { return setting("TESSEL_PROPERTY_SEEDS", kCoarseSeeds); }
int fine_seeds() { return std::max(kFineSeeds, coarse_seeds() / 5); }
int fine_segments() { return std::max(9, setting("TESSEL_PROPERTY_SEGMENTS", kFineSegments)); }

// Uniform in [0, 1), the same on every platform.
double unit(std::mt19937_64& random) { return static_cast<double>(random() >> 11) * 0x1p-53; }

int segments(std::mt19937_64& random, int most) { return 8 + static_cast<int>(random() % (most - 7)); }

Mesh primitive(std::mt19937_64& random, int most) {
  switch (random() % 5) {
    case 0: {
      const int slices = segments(random, most);
      return testing::uv_sphere_mesh({0, 0, 0}, 1, slices, std::max(3, slices / 2));
    }
    case 1:
      return testing::cylinder_mesh(0, 0, 1, -1, 1, segments(random, most));
    case 2:
      return testing::cone_mesh(1, -1, 1, segments(random, most));
    case 3:
      return testing::box_mesh({-1, -1, -1}, {1, 1, 1});
    default: {
      const int around = segments(random, most);
      return testing::torus_mesh(1, 0.4, around, std::max(4, around / 3));
    }
  }
}

// A random rotation (from a random unit quaternion) times a random scale of
// 0.5 to 1.5 per axis; the identity rotation for an axis-aligned placement.
std::array<double, 9> random_linear_map(std::mt19937_64& random, bool rotate) {
  double q[4] = {1, 0, 0, 0};
  if (rotate) {
    double norm = 0;
    for (double& c : q) {
      c = 2 * unit(random) - 1;
      norm += c * c;
    }
    norm = std::sqrt(norm);
    for (double& c : q) c /= norm;
  }
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
                       2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                       2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
  const double scale[3] = {0.5 + unit(random), 0.5 + unit(random), 0.5 + unit(random)};
  std::array<double, 9> m{};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) m[3 * row + col] = r[3 * row + col] * scale[col];
  }
  return m;
}

Point3 random_shift(std::mt19937_64& random) {
  return {1.6 * unit(random) - 0.8, 1.6 * unit(random) - 0.8, 1.6 * unit(random) - 0.8};
}

double min_x(const Mesh& mesh) {
  double low = mesh.positions.front().x;
  for (const Point3& p : mesh.positions) low = std::min(low, p.x);
  return low;
}

double max_x(const Mesh& mesh) {
  double high = mesh.positions.front().x;
  for (const Point3& p : mesh.positions) high = std::max(high, p.x);
  return high;
}

struct Pair {
  Mesh a, b;
  std::string placement;
};

// One pair of the seed: overlapping (most seeds), or, for every fourth
// seed, axis-aligned with B moved to touch A's largest x (a shared face
// for boxes and cylinders, a shared rim or point for the others).
Pair pair_of(int seed, int most_segments) {
  std::mt19937_64 random(static_cast<std::uint64_t>(seed));
  Mesh a = primitive(random, most_segments), b = primitive(random, most_segments);
  const bool touching = seed % 4 == 3;
  const bool rotate = !touching && seed % 4 != 2;
  a = testing::transformed_mesh(std::move(a), random_linear_map(random, rotate), random_shift(random));
  b = testing::transformed_mesh(std::move(b), random_linear_map(random, rotate), random_shift(random));
  if (touching) {
    const double gap = max_x(a) - min_x(b);
    b = testing::transformed_mesh(std::move(b), {1, 0, 0, 0, 1, 0, 0, 0, 1}, {gap, 0, 0});
  }
  return {std::move(a), std::move(b), touching ? "touching" : rotate ? "rotated" : "axis-aligned"};
}

// Closedness and manifoldness (no pinched vertex either) by the
// classification report; answers the volume.
double closed_volume(const Result<std::optional<Mesh>>& result, const std::string& what) {
  EXPECT_TRUE(result) << what;
  if (!result || !result->has_value()) return 0;
  const Mesh& mesh = **result;
  if (mesh.triangles.empty()) return 0;
  const Result<MeshStructure> s = build_structure(mesh);
  EXPECT_TRUE(s) << what;
  if (!s) return 0;
  const ClassifyReport report = classify_mesh(*s, false);
  EXPECT_EQ(report.boundaryEdgeCount, 0u) << what;
  EXPECT_EQ(report.nonManifoldEdgeCount, 0u) << what;
  EXPECT_EQ(report.nonManifoldVertexCount, 0u) << what;
  return testing::mesh_volume(mesh);
}

void check_pair(int seed, int most_segments) {
  const Pair pair = pair_of(seed, most_segments);
  const std::string what =
      "seed " + std::to_string(seed) + " of " + std::to_string(most_segments) + " segments (" + pair.placement + ")";
  const double va = testing::mesh_volume(pair.a), vb = testing::mesh_volume(pair.b);
  ASSERT_GT(va, 0) << what;
  ASSERT_GT(vb, 0) << what;
  const Mesh operands[2] = {clone_mesh(pair.a), clone_mesh(pair.b)};
  const double united = closed_volume(boolean_union(operands, {}), what + " union");
  const double common = closed_volume(boolean_intersect(operands, {}), what + " intersect");
  const double rest = closed_volume(boolean_subtract(operands, {}), what + " subtract");
  const double scale = va + vb;
  EXPECT_NEAR(united + common, va + vb, kVolumeTolerance * scale) << what;
  EXPECT_NEAR(rest, va - common, kVolumeTolerance * scale) << what;
}

TEST(BooleanClosedPropertyTest, TheBenchmarksLargestSphereSubtractionIsClosed) {
  // 500 slices and 201 stacks: 2 x 200,000 triangles.
  const Mesh operands[2] = {testing::uv_sphere_mesh({0, 0, 0}, 1, 500, 201),
                            testing::uv_sphere_mesh({0.5, 0.25, 0.125}, 1, 500, 201)};
  const double rest = closed_volume(boolean_subtract(operands, {}), "2 x 200,000 sphere subtract");
  // Unit balls d apart leave 4/3 pi - pi (4 + d) (2 - d)^2 / 12; the
  // polyhedra fall short of the balls by about 6e-5 of that.
  const double d = std::sqrt(0.5 * 0.5 + 0.25 * 0.25 + 0.125 * 0.125);
  const double balls = 4 * std::numbers::pi / 3 - std::numbers::pi * (4 + d) * (2 - d) * (2 - d) / 12;
  EXPECT_NEAR(rest, balls, 2e-4 * balls);
}

// Seeds of a longer sweep that once failed, with their most segments.
struct KnownSeed {
  int seed;
  int most_segments;
};

constexpr KnownSeed kKnownSeeds[] = {
    // An 81-sided cone's apex pokes through a flat torus quad; the cone's
    // face planes, cut in scattered order, crossed just outside the small
    // polygon of the cut, within a weld tolerance of its corners, and the
    // weld folded the quad there (a pinched vertex in the union).
    {253, 200},
};

TEST(BooleanClosedPropertyTest, SeedsOfLongerSweepsGiveClosedResultsWithConsistentVolumes) {
  for (const KnownSeed& known : kKnownSeeds) check_pair(known.seed, known.most_segments);
}

TEST(BooleanClosedPropertyTest, CoarsePairsGiveClosedResultsWithConsistentVolumes) {
  for (int seed = 0; seed < coarse_seeds(); ++seed) check_pair(seed, kCoarseSegments);
}

TEST(BooleanClosedPropertyTest, FinePairsGiveClosedResultsWithConsistentVolumes) {
  for (int seed = 0; seed < fine_seeds(); ++seed) check_pair(seed, fine_segments());
}

}  // namespace
}  // namespace tessel
