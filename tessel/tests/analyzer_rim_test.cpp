// The open rim of a structure: boundary loops, open half-edges, their
// lining overlaps, the gaps of holes and the t-junctions.
#include <gtest/gtest.h>

#include "analyzer/boundary_loops.h"
#include "analyzer/open_edges.h"
#include "analyzer/rim_gaps.h"
#include "classify_fixtures.h"

namespace tessel {
namespace {

using testing::built;
using testing::mesh_of;
using Loops = std::vector<BoundaryLoop>;

std::vector<std::uint32_t> open_list(const MeshStructure& s) { return find_open_half_edges(s).open; }

// The gaps along the open edge from -> to, as (start, end) pairs.
std::vector<std::pair<double, double>> gaps_along(const std::vector<HoleGap>& gaps, std::uint32_t from,
                                                  std::uint32_t to) {
  std::vector<std::pair<double, double>> out;
  for (const HoleGap& g : gaps) {
    if (g.from == from && g.to == to) out.emplace_back(g.start, g.end);
  }
  return out;
}

// The tetrahedron whose slanted face has vertices of its own, moved off the
// others by 1.5 weld tolerances: too far to weld, close enough to line.
Mesh unwelded_seam() {
  Mesh mesh = testing::tetrahedron();
  const double offset = 1.5e-6 * std::sqrt(3.0);
  for (std::uint32_t v : {1u, 2u, 3u}) {
    const Point3 p = mesh.positions[v];
    mesh.positions.push_back({p.x + offset, p.y, p.z});
  }
  mesh.triangles.back() = {4, 5, 6};
  return mesh;
}

TEST(AnalyzerRimTest, LoopsOpenEdgesGapsAndJunctions) {
  struct Case {
    const char* name;
    Mesh mesh;
    Loops loops;
    std::size_t open_edges, gaps, t_junctions;
  };
  const Case cases[] = {
      {"closed cube", testing::cube(), {}, 0, 0, 0},
      {"lone triangle", mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}), {{0, 1, 2}}, 3, 3, 0},
      {"open tetrahedron", testing::open_tetrahedron(), {{1, 2, 3}}, 3, 3, 0},
      {"cube without its top", testing::cube_without_top(), {{4, 5, 7, 6}}, 4, 4, 0},
      // One walk 1, 3, 7, 4, 5, 7 passes the shared corner twice and is cut there.
      {"two holes touching at a vertex", testing::cube_with_touching_holes(), {{7, 4, 5}, {1, 3, 7}}, 6, 6, 0},
      {"t-junction crack", testing::t_junction_crack(), {{0, 1, 4}}, 3, 0, 1},
      {"unwelded seam", unwelded_seam(), {{1, 2, 3}, {4, 5, 6}}, 6, 0, 0},
      {"two copies running one way", mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {1, 2, 0}}), {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshStructure s = built(c.mesh);
    EXPECT_EQ(find_boundary_loops(s), c.loops);
    EXPECT_EQ(open_list(s).size(), c.open_edges);
    EXPECT_EQ(find_holes(s).size(), c.gaps);
    EXPECT_EQ(find_t_junctions(s).size(), c.t_junctions);
  }
}

TEST(AnalyzerRimTest, AGapCoversAWholeUnlinedEdge) {
  const MeshStructure s = built(testing::cube_without_top());
  for (const HoleGap& g : find_holes(s)) {
    EXPECT_EQ(g.start, 0.0);
    EXPECT_EQ(g.end, 1.0);
    const Point3 a = s.welded[g.from].position, b = s.welded[g.to].position;
    EXPECT_EQ(g.midpoint, ((a + b) * 0.5));
  }
}

TEST(AnalyzerRimTest, TheCrackVertexIsOneJunctionInsideTheLongEdge) {
  const MeshStructure s = built(testing::t_junction_crack());
  const OpenEdgeMatches matches = match_open_half_edges(s);
  ASSERT_EQ(matches.open_edges.size(), 3u);
  EXPECT_EQ(matches.open_edges[0].from, 1u);
  EXPECT_EQ(matches.open_edges[0].to, 0u);
  ASSERT_EQ(matches.overlaps[0].size(), 2u) << "both short edges line the long one";
  EXPECT_EQ(matches.tolerance, 2 * weld_tolerance(s));

  const std::vector<TJunction> junctions = find_t_junctions(s);
  ASSERT_EQ(junctions.size(), 1u);
  const TJunction& j = junctions[0];
  EXPECT_EQ(j.vertex, 4u);
  EXPECT_EQ(j.from, 1u);
  EXPECT_EQ(j.to, 0u);
  EXPECT_EQ(j.fraction, 0.5);
  EXPECT_EQ(j.distance, 0.0);
  EXPECT_EQ(j.neighbour, 3u) << "the first neighbour of m other than the edge's ends";
}

TEST(AnalyzerRimTest, PartlyLinedEdgeGapsBetweenItsOverlaps) {
  // The open edge a -> b of a lone triangle along the x-axis, and triangles
  // whose edges run back along it over the given stretches.
  const auto gaps_of = [](std::vector<std::pair<double, double>> stretches) {
    std::vector<Point3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<TriangleIndices> triangles = {{0, 1, 2}};
    for (const auto& [lo, hi] : stretches) {
      const auto base = static_cast<std::uint32_t>(positions.size());
      positions.insert(positions.end(), {{hi, 0, 0}, {lo, 0, 0}, {(lo + hi) / 2, -1, 0}});
      triangles.push_back({base, base + 1, base + 2});
    }
    return gaps_along(find_holes(built(mesh_of(positions, triangles))), 0, 1);
  };
  using Gaps = std::vector<std::pair<double, double>>;
  const Gaps one = gaps_of({{0.5, 1.0}, {0.0, 0.3}});
  ASSERT_EQ(one.size(), 1u);
  EXPECT_DOUBLE_EQ(one[0].first, 0.3);
  EXPECT_DOUBLE_EQ(one[0].second, 0.5);
  EXPECT_EQ(gaps_of({{0.4, 1.0}, {0.0, 0.6}}), Gaps{}) << "overlapping stretches leave no gap";
  EXPECT_EQ(gaps_of({}), (Gaps{{0.0, 1.0}}));
}

TEST(AnalyzerRimTest, AnEdgeUsedTwiceOneWayAndOnceTheOtherOpensItsFirstUse) {
  const MeshStructure s = built(testing::finned_tetrahedron());
  const OpenHalfEdges found = find_open_half_edges(s);
  // Half-edge 3 is triangle 1's 0 -> 1; the fin's 0 -> 1 comes later.
  ASSERT_FALSE(found.open.empty());
  EXPECT_EQ(found.open.front(), 3u);
  EXPECT_EQ(found.half_edges[3].triangle, 1u);
  EXPECT_EQ(found.open.size(), 3u) << "the fin's two free edges as well";
}

TEST(AnalyzerRimTest, AWalkThatCannotGoOnYieldsNoLoop) {
  // Two boundary edges only, handed in by themselves: the walk from 0 -> 1
  // finds no boundary edge at 1 to go on with.
  const MeshStructure s = built(mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
  const BoundaryEdge edges[] = {{0, 1, 0}, {0, 2, 0}};
  EXPECT_TRUE(trace_boundary_loops(s, edges).empty());
}

}  // namespace
}  // namespace tessel
