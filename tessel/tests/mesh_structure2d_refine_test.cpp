// Structure refinement: T-junctions replaced by fans, and the grid-limited
// candidate search against the exhaustive rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "mesh_structure2d/refine.h"
#include "mesh_structure2d/split_candidates.h"

namespace tessel {
namespace {

using Corners = std::array<std::uint64_t, 3>;

// A structure made directly from vertex positions and triangles, so that
// cases can hold shapes that a build would weld or skip.
MeshStructure2d make_structure(const std::vector<Point2>& positions, const std::vector<Corners>& triangles,
                               double tolerance) {
  // Vertices are appended one per position without any merging, so the index of a vertex equals
  // its place in the positions list. The case tables rely on this when they name corners by
  // number.
  MeshStructure2d s = new_structure2d(tolerance, 0);
  for (const Point2& p : positions) {
    Vertex2d& v = s.vertices.emplace_back();
    v.position = p;
    v.index = s.vertices.size() - 1;
    v.source_ids = {v.index};
  }
  for (const Corners& c : triangles) {
    const std::uint64_t slot = s.triangles.size();
    // Material 5 and source slot + 100 differ from the small slot numbers used here, so a test can
    // tell a value carried over from the replaced triangle from one that was made up or mixed up
    // with a slot.
    s.triangles.push_back(StructureTriangle2d{std::nullopt, 5, std::uint32_t(slot + 100), c});
    // Each corner's vertex also lists the triangle. Slots are added in rising order, so the lists
    // start out sorted.
    for (const std::uint64_t v : c) s.vertices[v].triangles.push_back(slot);
  }
  return s;
}

// Live slots as (slot, corners), for comparing whole structures.
std::vector<std::pair<std::uint64_t, Corners>> live(const MeshStructure2d& s) {
  std::vector<std::pair<std::uint64_t, Corners>> out;
  for (std::uint64_t i = 0; i < s.triangles.size(); ++i) {
    // Vacant slots are skipped but the survivors keep their slot number, so a comparison also pins
    // down where new triangles are stored.
    if (s.triangles[i]) out.emplace_back(i, s.triangles[i]->vertices);
  }
  return out;
}

// Each row fixes both the result and the bookkeeping. A replaced triangle leaves its slot vacant
// and its fan is appended: in the second row slot 0 disappears and slots 1 and 2 hold (0, 3, 2)
// and (3, 1, 2), which share the opposite corner 2 and keep the winding of the old triangle.
TEST(MeshStructure2dRefine, SplitsTrianglesAtVerticesInsideTheirEdges) {
  struct RefineCase {
    std::string name;
    std::vector<Point2> positions;
    std::vector<Corners> triangles;
    double tolerance;
    // An upper limit on the passes. The last two rows show its effect on one input: after one pass
    // only slot 0 has been replaced, while a second pass finds vertex 4 on the new edge 3-2 and
    // replaces both halves, giving 1 + 2 = 3.
    std::uint64_t passes;
    std::uint64_t replaced;
    std::vector<std::pair<std::uint64_t, Corners>> expected;
  };
  // The rows with a tolerance sit just to one side of a limit. With t = 0.1, a height of 0.15 is
  // too far from the line, and a projection at 0.08 is too near the end. In the sliver row the
  // vertex is 0.0105 from the end, just over t = 0.01, so the edge is split; the piece (3, 1, 2)
  // has a smallest height of about 0.0105 / 1.118 = 0.0094, under t, and is dropped.
  const std::vector<RefineCase> cases = {
      {"no passes change nothing",
       {{0, 0}, {2, 0}, {1, 1}, {1, 0}},
       {{0, 1, 2}},
       0,
       0,
       0,
       {{0, {0, 1, 2}}}},
      {"one loose vertex on an edge",
       {{0, 0}, {2, 0}, {1, 1}, {1, 0}},
       {{0, 1, 2}},
       0,
       8,
       1,
       {{1, {0, 3, 2}}, {2, {3, 1, 2}}}},
      {"both triangles on the split edge, each in its own direction",
       {{0, 0}, {2, 0}, {1, 1}, {1, 0}, {1, -1}},
       {{0, 1, 2}, {1, 0, 4}},
       0,
       8,
       2,
       {{2, {0, 3, 2}}, {3, {3, 1, 2}}, {4, {1, 3, 4}}, {5, {3, 0, 4}}}},
      {"a vertex farther than t from the edge line",
       {{0, 0}, {2, 0}, {1, 1}, {1, 0.15}},
       {{0, 1, 2}},
       0.1,
       8,
       0,
       {{0, {0, 1, 2}}}},
      {"a vertex projecting within t of an edge end",
       {{0, 0}, {2, 0}, {1, 1}, {0.08, 0.05}},
       {{0, 1, 2}},
       0.1,
       8,
       0,
       {{0, {0, 1, 2}}}},
      {"an edge shorter than t",
       {{0, 0}, {0.5, 0}, {0.25, 5}, {0.25, 0}},
       {{0, 1, 2}},
       1,
       8,
       0,
       {{0, {0, 1, 2}}}},
      {"two vertices on one edge come out in edge order",
       {{0, 0}, {4, 0}, {2, 2}, {3, 0}, {1, 0}},
       {{0, 1, 2}},
       0,
       8,
       1,
       {{1, {0, 4, 2}}, {2, {4, 3, 2}}, {3, {3, 1, 2}}}},
      {"a sliver thinner than t is left out but the triangle still counts",
       {{0, 0}, {1, 0}, {0.5, 1}, {0.9895, 0}},
       {{0, 1, 2}},
       0.01,
       8,
       1,
       {{1, {0, 3, 2}}}},
      {"a vertex inside a triangle lies on a fan edge of the first pass",
       {{0, 0}, {2, 0}, {1, 2}, {1, 0}, {1, 1}},
       {{0, 1, 2}},
       0,
       8,
       3,
       {{3, {3, 4, 0}}, {4, {4, 2, 0}}, {5, {2, 4, 1}}, {6, {4, 3, 1}}}},
      {"the same stopped after one pass",
       {{0, 0}, {2, 0}, {1, 2}, {1, 0}, {1, 1}},
       {{0, 1, 2}},
       0,
       1,
       1,
       {{1, {0, 3, 2}}, {2, {3, 1, 2}}}},
  };
  for (const RefineCase& c : cases) {
    MeshStructure2d s = make_structure(c.positions, c.triangles, c.tolerance);
    // The return value counts replaced triangles, not new ones: two triangles on one split edge
    // give 2, although four new triangles appear.
    EXPECT_EQ(refine_structure2d(s, c.passes), c.replaced) << c.name;
    EXPECT_EQ(live(s), c.expected) << c.name;
    // Fans reuse the vertices already present, so refinement must not add any.
    EXPECT_EQ(s.vertices.size(), c.positions.size()) << c.name;
    for (const Vertex2d& v : s.vertices) {
      for (const std::uint64_t t : v.triangles) {
        // A replaced triangle has to be taken out of the lists of all its corners, or code that
        // walks from a vertex to its triangles would read an empty optional.
        ASSERT_TRUE(s.triangles[t]) << c.name << ": vertex " << v.index << " lists a vacant slot";
      }
    }
  }
}

TEST(MeshStructure2dRefine, NewTrianglesKeepMaterialAndSourceButNoCornerAttributes) {
  MeshStructure2d s = make_structure({{0, 0}, {2, 0}, {1, 1}, {1, 0}}, {{0, 1, 2}}, 0);
  // The old triangle is given an attribute record so that its absence on the new ones shows that
  // it was dropped rather than never there.
  s.triangles[0]->corner_attributes = TriangleCornerAttributes2d{};
  ASSERT_EQ(refine_structure2d(s, 8), 1u);
  for (const std::uint64_t slot : {1, 2}) {
    ASSERT_TRUE(s.triangles[slot]);
    EXPECT_EQ(s.triangles[slot]->material, 5u);
    EXPECT_EQ(s.triangles[slot]->source_triangle, 100u);
    EXPECT_FALSE(s.triangles[slot]->corner_attributes);
  }
  // Vertex 3 was loose and had an empty list before. Vertex 2, the common corner of the fan, must
  // have lost slot 0 and gained both new slots.
  EXPECT_EQ(s.vertices[3].triangles, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(s.vertices[2].triangles, (std::vector<std::uint64_t>{1, 2}));
}

TEST(MeshStructure2dRefine, SeamsBetweenSubdivisionsLeaveNoTJunctionAndKeepTheArea) {
  // A coarse square beside columns of ever finer cells: every seam vertex
  // splits the triangles of the coarser side.
  std::vector<Triangle2d> records;
  auto add = [&](Point2 a, Point2 b, Point2 c) { records.push_back(Triangle2d{{{{a, 0}, {b, 0}, {c, 0}}}, 0}); };
  add({0, 0}, {1, 0}, {1, 1});
  add({0, 0}, {1, 1}, {0, 1});
  for (int k = 1; k <= 3; ++k) {
    // Powers of two are exact in a double, so the corners on both sides of a seam have identical
    // coordinates.
    const double h = 1.0 / (1 << k);
    for (int j = 0; j < (1 << k); ++j) {
      const double x0 = k, y0 = j * h;
      // The right side of a cell in column k spans h, while the next column has vertices every h /
      // 2. For k = 1 the edge from (2, 0) to (2, 0.5) therefore has (2, 0.25) inside it.
      add({x0, y0}, {x0 + 1, y0}, {x0 + 1, y0 + h});
      add({x0, y0}, {x0 + 1, y0 + h}, {x0, y0 + h});
    }
  }
  MeshStructure2d s = new_structure2d(0, 0);
  ASSERT_TRUE(build_structure2d(s, records, std::nullopt, std::nullopt));
  const std::uint64_t replaced = refine_structure2d(s, 8);
  // Without this check the empty candidate list below could also come from an input that had no
  // T-junctions at all.
  EXPECT_GT(replaced, 0u);
  const PlaneVertexGrid grid(s);
  EXPECT_TRUE(collect_split_candidates(s, grid, 4e-6).empty());

  double area = 0;
  for (const auto& slot : s.triangles) {
    if (!slot) continue;
    const Point2 a = s.vertices[slot->vertices[0]].position;
    // The areas are signed and the input triangles all run counter-clockwise, so a flipped
    // triangle lowers the sum just as a lost one does. The coarse square and the three columns
    // each cover 1, which makes 4.
    area += cross(s.vertices[slot->vertices[1]].position - a, s.vertices[slot->vertices[2]].position - a) / 2;
  }
  EXPECT_NEAR(area, 4, 1e-12);
}

// The candidate rule tried on every vertex of the structure.
std::vector<SplitCandidate> exhaustive_candidates(const MeshStructure2d& s, double t) {
  // Candidates come out by slot, then edge, then vertex index. The comparison with the grid search
  // is ordered, so this nesting is part of what is checked.
  std::vector<SplitCandidate> out;
  for (const auto& slot : s.triangles) {
    if (!slot) continue;
    for (std::size_t i = 0; i < 3; ++i) {
      const std::uint64_t a = slot->vertices[i];
      const std::uint64_t b = slot->vertices[(i + 1) % 3];
      const Point2 o = s.vertices[b].position - s.vertices[a].position;
      const double l2 = dot(o, o);
      // With t = 0 an edge of zero length gets past this test, but its 0 / 0 distance below is NaN
      // and rejects every vertex.
      if (t * t > l2) continue;
      const double l = std::sqrt(l2);
      for (const Vertex2d& r : s.vertices) {
        if (r.index == slot->vertices[0] || r.index == slot->vertices[1] || r.index == slot->vertices[2]) continue;
        const Point2 d = r.position - s.vertices[a].position;
        // The cross product divided by the edge length is the distance from the edge's line. The
        // test is written as a negated <= so that a NaN distance is rejected too; with a plain >
        // it would pass.
        if (!(std::fabs(d.y * o.x - d.x * o.y) / l <= t)) continue;
        const double u = dot(d, o) / l2;
        // u is the position along the edge from 0 to 1, and t / l is the tolerance on that scale.
        // Both limits are strict: for an edge of length 2 and t = 0.1, a vertex at 0.08 has u =
        // 0.04, below 0.05, and is no candidate.
        if (t / l < u && u < 1 - t / l) out.push_back({a, b, r.index});
      }
    }
  }
  return out;
}

TEST(MeshStructure2dRefine, TheGridSearchFindsExactlyTheExhaustiveCandidates) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int round = 0; round < 10; ++round) {
    // Triangles on a coarse lattice, loose vertices scattered densely enough
    // that grid cells are about as small as t, and more placed on or near the
    // triangles' edges.
    std::vector<Point2> positions;
    // Odd rounds move everything out to 1e6, where neighbouring doubles are about 1.2e-10 apart,
    // to exercise the grid away from the origin.
    const double offset = round % 2 ? 1e6 : 0;
    for (int y = 0; y <= 6; ++y) {
      for (int x = 0; x <= 6; ++x) positions.push_back({offset + x, offset + y});
    }
    std::vector<Corners> triangles;
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 6; ++x) {
        // Rows hold 7 points, so p + 1 is the right neighbour, p + 7 the one above and p + 8 the
        // diagonal one. The lattice must stay first in positions for these indices to hold.
        const std::uint64_t p = y * 7 + x;
        triangles.push_back({p, p + 1, p + 8});
        triangles.push_back({p, p + 8, p + 7});
      }
    }
    const double t = 0.05;
    for (int k = 0; k < 4000; ++k) positions.push_back({offset + 6 * unit(rng), offset + 6 * unit(rng)});
    for (int k = 0; k < 300; ++k) {
      const Corners& c = triangles[rng() % triangles.size()];
      const Point2 a = positions[c[0]];
      const Point2 b = positions[c[1 + rng() % 2]];
      const double u = unit(rng);
      // The sideways shift lies within 1.5 t of the edge on either side, so about two thirds of
      // these vertices fall within t and the rest just outside it.
      const double off = (unit(rng) - 0.5) * 3 * t;
      const Point2 d = b - a;
      const double len = std::hypot(d.x, d.y);
      positions.push_back(a + d * u + Point2{-d.y / len, d.x / len} * off);
    }
    // A vertex with a NaN coordinate must be passed over by both searches without upsetting the
    // grid for the others.
    positions.push_back({std::nan(""), 0});
    const MeshStructure2d s = make_structure(positions, triangles, t);
    const PlaneVertexGrid grid(s);
    EXPECT_EQ(collect_split_candidates(s, grid, t), exhaustive_candidates(s, t)) << "round " << round;
  }
}

}  // namespace
}  // namespace tessel
