// Outline triangulation and the ear clipper: the worked outlines, the
// entry checks, the slab grid and the T-junction passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "geom2d/ear_clip.h"
#include "geom2d/slab_index.h"
#include "geom2d/t_junctions.h"
#include "geom2d/vertex_slab_grid.h"
#include "geom2d/triangulate.h"
#include "geom2d_property_cases.h"

namespace tessel {
namespace {

using Indices = std::vector<std::uint64_t>;

struct TriangulationCase {
  const char* name;
  std::vector<Point2> outline;
  bool repair;
  std::optional<Indices> expected;
};

// Runs triangulatePolygon and answers its result and what it wrote to
// standard error.
std::pair<std::optional<Indices>, std::string> triangulate_capturing(const std::vector<Point2>& outline,
                                                                     bool repair) {
  testing::internal::CaptureStderr();
  std::optional<Indices> result = triangulatePolygon(outline, repair);
  return {std::move(result), testing::internal::GetCapturedStderr()};
}

TEST(Geom2dTriangulate, WorkedOutlines) {
  const std::vector<TriangulationCase> cases = {
      {"no points", {}, false, std::nullopt},
      {"one point", {{0, 0}}, false, std::nullopt},
      {"two points", {{0, 0}, {1, 0}}, true, std::nullopt},
      {"triangle", {{0, 0}, {1, 0}, {0, 1}}, false, Indices{0, 1, 2}},
      {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false, Indices{0, 1, 2, 0, 2, 3}},
      {"unit square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, false, Indices{0, 1, 2, 0, 2, 3}},
      {"nearly straight tip is passed over first",
       {{0, 0}, {1000, 0}, {2000, 1}, {1000, 1000}}, false, Indices{1, 2, 3, 0, 1, 3}},
      {"three collinear points prune to nothing", {{0, 0}, {1, 0}, {2, 0}}, false, Indices{}},
      {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, false, Indices{0, 1, 3, 0, 3, 4}},
      {"near-repeated point is merged, then removed",
       {{0, 0}, {1, 0}, {1, 1e-7}, {1, 1}, {0, 1}}, false, Indices{0, 1, 3, 0, 3, 4}},
      {"collinear middle vertex", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, false, Indices{0, 2, 3, 0, 3, 4}},
      {"collinear middle vertex, repaired",
       {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, true, Indices{0, 1, 3, 1, 2, 3, 0, 3, 4}},
      {"two dropped vertices", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {0, 3}}, false,
       Indices{0, 3, 4, 0, 4, 5}},
      {"two dropped vertices, repaired as one fan",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 3}, {0, 3}}, true, Indices{0, 1, 4, 1, 2, 4, 2, 3, 4, 0, 4, 5}},
      {"spike", {{0, 0}, {2, 0}, {2, 2}, {2, 3}, {2, 2.5}, {0, 2}}, false, Indices{0, 1, 2, 0, 2, 4, 0, 4, 5}},
  };
  for (const TriangulationCase& c : cases) {
    const auto [result, diagnostics] = triangulate_capturing(c.outline, c.repair);
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(diagnostics, "") << c.name;
  }
}

TEST(Geom2dTriangulate, ConvexOutlinesGiveTheFanAroundVertexZero) {
  // 12 vertices use the ring walk, 120 the slab grid.
  for (const std::uint64_t n : {12u, 120u}) {
    std::vector<Point2> outline;
    for (std::uint64_t i = 0; i < n; ++i) {
      outline.push_back(property_cases::circle_point(4.0 * static_cast<double>(i) / static_cast<double>(n)));
    }
    Indices fan;
    for (std::uint64_t i = 1; i + 1 < n; ++i) fan.insert(fan.end(), {0, i, i + 1});
    EXPECT_EQ(triangulatePolygon(outline, false), fan) << n;
  }
}

TEST(Geom2dTriangulate, BowTieHasNoEarAndSaysSoOnce) {
  const auto [result, diagnostics] = triangulate_capturing({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false);
  EXPECT_FALSE(result);
  EXPECT_EQ(diagnostics, "triangulatePolygon: no ear clipping found for a 4-vertex outline\n");
  // T-junction repair does not run after a failure and adds no second line.
  const auto [repaired, repaired_diagnostics] = triangulate_capturing({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, true);
  EXPECT_FALSE(repaired);
  EXPECT_EQ(repaired_diagnostics, "triangulatePolygon: no ear clipping found for a 4-vertex outline\n");
}

TEST(Geom2dTriangulate, FlatBoxIsRefusedSilentlyFromOneHundredVertices) {
  auto line = [](std::uint64_t n, bool vertical) {
    std::vector<Point2> points;
    for (std::uint64_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i);
      points.push_back(vertical ? Point2{5, t} : Point2{t, 5});
    }
    return points;
  };
  for (const bool vertical : {false, true}) {
    const auto [refused, refused_diagnostics] = triangulate_capturing(line(100, vertical), false);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused_diagnostics, "");
    // Below the grid threshold the same line reaches the ear clipper, whose
    // pruning leaves nothing to cut.
    const auto [pruned, pruned_diagnostics] = triangulate_capturing(line(99, vertical), false);
    EXPECT_EQ(pruned, Indices{});
    EXPECT_EQ(pruned_diagnostics, "");
  }
}

// A star whose every seventh vertex is followed by a near copy, so that
// pruning moves vertices (and, with a grid, re-inserts them).
std::vector<Point2> star_with_near_copies(std::uint64_t n, std::uint64_t seed) {
  std::vector<Point2> points;
  const std::vector<Point2> star = property_cases::star_outline(n, seed, false);
  for (std::size_t i = 0; i < star.size(); ++i) {
    points.push_back(star[i]);
    if (i % 7 == 3) points.push_back(star[i] + Point2{3e-7, -2e-7});
    if (i % 11 == 5) points.push_back(star[i]);
  }
  return points;
}

TEST(Geom2dTriangulate, GridSizeAndQueriesMatchTheRingWalk) {
  EXPECT_EQ(slab_count(99), 10u);
  EXPECT_EQ(slab_count(100), 11u);
  // The grid only narrows which vertices are tested, so clipping with and
  // without it gives the same triangles.
  std::vector<std::vector<Point2>> outlines;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    outlines.push_back(property_cases::star_outline(300, seed, seed % 2 == 0));
    outlines.push_back(property_cases::blob_outline(400, seed));
    outlines.push_back(star_with_near_copies(250, seed));
  }
  outlines.push_back(property_cases::spiral_outline(500, 3));
  for (const property_cases::Case& c : property_cases::all_cases()) {
    if (c.name.starts_with("plate")) outlines.push_back(c.outline);
  }
  for (const std::vector<Point2>& outline : outlines) {
    const auto with_grid =
        clip_ears(make_ear_clip_state(outline, build_vertex_slab_grid(outline, bounding_box(outline))));
    const auto without_grid = clip_ears(make_ear_clip_state(outline, std::nullopt));
    ASSERT_TRUE(with_grid);
    EXPECT_EQ(with_grid, without_grid) << outline.size();
  }
}

TEST(Geom2dTriangulate, SlabGridBoxQuery) {
  // A 10 x 10 lattice of 100 vertices: 11 slabs per side over [0, 9].
  std::vector<Point2> points;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) points.push_back({static_cast<double>(x), static_cast<double>(y)});
  }
  VertexSlabGrid grid = build_vertex_slab_grid(points, bounding_box(points));
  Bitset active(points.size());
  for (std::uint64_t i = 0; i < points.size(); ++i) active.set(i);
  active.reset(23);
  std::vector<std::uint64_t> found;
  slab_grid_query(grid, Box2{{2.5, 1.5}, {4.2, 2.2}}, active, found);
  EXPECT_EQ(found, (std::vector<std::uint64_t>{13, 14, 24}));
  // A vertex moved by pruning is found at its new place as well.
  slab_grid_insert(grid, 99, 0.0, 0.0);
  slab_grid_query(grid, Box2{{0, 0}, {0, 0}}, active, found);
  EXPECT_EQ(found, (std::vector<std::uint64_t>{0, 99}));
}

TEST(Geom2dTriangulate, SlabIndexSaturates) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(slab_index(nan, 0, 1, 10), 0u);
  EXPECT_EQ(slab_index(-inf, 0, 1, 10), 0u);
  EXPECT_EQ(slab_index(inf, 0, 1, 10), 9u);
  EXPECT_EQ(slab_index(1e300, 0, 1, 10), 9u);
  EXPECT_EQ(slab_index(0.55, 0, 1, 10), 5u);
}

TEST(Geom2dTriangulate, NanCoordinatesAreAcceptedInput) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<Point2> outline = property_cases::star_outline(150, 7, false);
  outline[40] = {nan, 0.5};
  outline[90] = {0.25, nan};
  testing::internal::CaptureStderr();
  const std::optional<Indices> result = triangulatePolygon(outline, true);
  testing::internal::GetCapturedStderr();
  if (result) {
    for (const std::uint64_t index : *result) EXPECT_LT(index, outline.size());
  }
  std::vector<Point2> all_nan(120, Point2{nan, nan});
  EXPECT_FALSE(triangulatePolygon(all_nan, false));
}

TEST(Geom2dEarClip, FirstLevelPassesOverNearlyStraightTipsTheSecondClipsThem) {
  const std::vector<Point2> outline = {{0, 0}, {1000, 0}, {2000, 1}, {1000, 1000}};
  EarClipState strict = make_ear_clip_state(outline, std::nullopt);
  ASSERT_TRUE(try_clip_ear(strict, false, false));
  EXPECT_EQ(strict.triangles, (Indices{1, 2, 3}));
  EarClipState relaxed = make_ear_clip_state(outline, std::nullopt);
  ASSERT_TRUE(try_clip_ear(relaxed, true, false));
  EXPECT_EQ(relaxed.triangles, (Indices{0, 1, 2}));
}

TEST(Geom2dEarClip, TouchingRuleLetsAVertexOnTheEarBoundaryPass) {
  struct Case {
    Point2 fifth;
    bool blocks_without_touching;
    bool blocks_with_touching;
  };
  for (const Case& c : {Case{{0, 4}, true, false}, Case{{3, 1}, true, true}}) {
    const std::vector<Point2> ring = {{0, 0}, {4, 0}, {4, 4}, {2, 2}, c.fifth};
    const EarClipState state = make_ear_clip_state(ring, std::nullopt);
    const Box2 box{{0 - state.tol, 0 - state.tol}, {4 + state.tol, 4 + state.tol}};
    EXPECT_EQ(vertex_blocks_ear(state, 0, 1, 2, box, 3, false), c.blocks_without_touching);
    EXPECT_EQ(vertex_blocks_ear(state, 0, 1, 2, box, 3, true), c.blocks_with_touching);
  }
}

// split_t_junctions on a hand-made list: the square (0,0), (2,0), (2,2),
// (0,2) with extra outline vertices placed on its diagonal or edges.
struct TJunctionFixture {
  std::vector<Point2> outline;
  SortedXIndex index;
  OutlineTolerances tolerances;
  explicit TJunctionFixture(std::vector<Point2> points)
      : outline(std::move(points)),
        index(make_sorted_x_index(outline)),
        tolerances(outline_tolerances(bounding_box(outline))) {}
  TJunctionPass pass(const Indices& triangles) const {
    return split_t_junctions(outline, triangles, index, tolerances.merge_tol, tolerances.edge_eps);
  }
};

TEST(Geom2dTJunctions, LooseToleranceOnlyForTheCutOffStretchOfAnUnsharedEdge) {
  // Vertex 1 lies off the edge 0 -> 2 by a distance between edge_eps and
  // merge_tol (merge_tol is about 3.6e-6 here).
  const TJunctionFixture fixture({{0, 0}, {1, 1e-6}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_EQ(fixture.pass({0, 2, 3}).triangles, (Indices{0, 1, 3, 1, 2, 3}));
  // Shared in reverse by another triangle: only edge_eps counts.
  const TJunctionPass shared = fixture.pass({0, 2, 3, 2, 0, 4});
  EXPECT_FALSE(shared.split);
  EXPECT_EQ(shared.triangles, (Indices{0, 2, 3, 2, 0, 4}));
  // Walked the other way round, vertex 1 is not between the edge's ends.
  EXPECT_FALSE(fixture.pass({2, 0, 4}).split);
}

TEST(Geom2dTJunctions, VerticesNearAnEdgeEndAreNotTaken) {
  // Vertex 1 lies on the edge 0 -> 2 within merge_tol of vertex 0.
  const TJunctionFixture fixture({{0, 0}, {1e-6, 0}, {2, 0}, {2, 2}, {0, 2}});
  EXPECT_FALSE(fixture.pass({0, 2, 3}).split);
}

TEST(Geom2dTJunctions, TiesGoToTheEarlierEdgeAndOneEdgeIsSplitPerPass) {
  // Vertex 1 lies on edge 0 -> 2, vertex 3 on edge 2 -> 4 of the triangle
  // (0, 2, 4); both are cut off by the ear, one vertex each.
  const TJunctionFixture fixture({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}});
  const TJunctionPass first = fixture.pass({0, 2, 4});
  EXPECT_EQ(first.triangles, (Indices{0, 1, 4, 1, 2, 4}));
  const TJunctionPass second = fixture.pass(first.triangles);
  EXPECT_EQ(second.triangles, (Indices{0, 1, 4, 2, 3, 1, 3, 4, 1}));
  EXPECT_FALSE(fixture.pass(second.triangles).split);
}

}  // namespace
}  // namespace tessel
