// Building a structure on the pool: the weld, the sources, the incidence
// lists and the grid come out as welding and linking one vertex and one
// triangle at a time leaves them, on any number of threads.
#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <random>

#include "structure/mesh_structure.h"

namespace tessel {
namespace {

// A triangle soup over a few thousand points, with exact copies, copies
// nudged by less than the tolerance (some across cell borders), repeated
// corners and corners welded together, so that triangles collapse.
Mesh scattered_soup() {
  std::mt19937_64 random(41);
  std::uniform_real_distribution<double> coordinate(-1, 1);
  std::uniform_real_distribution<double> nudge(-1e-6, 1e-6);
  std::vector<Point3> points;
  for (int i = 0; i < 3000; ++i) points.push_back({coordinate(random), coordinate(random), coordinate(random)});
  Mesh mesh;
  std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
  std::uniform_int_distribution<int> kind(0, 9);
  for (int t = 0; t < 20000; ++t) {
    TriangleIndices corners{};
    for (std::uint32_t& corner : corners) {
      Point3 p = points[pick(random)];
      if (kind(random) == 0) p = {p.x + nudge(random), p.y + nudge(random), p.z};
      corner = static_cast<std::uint32_t>(mesh.positions.size());
      mesh.positions.push_back(p);
    }
    if (kind(random) == 0) corners[2] = corners[0];
    mesh.triangles.push_back(corners);
  }
  return mesh;
}

MeshStructure built_on(const Mesh& mesh, std::size_t threads) {
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, threads);
  auto s = build_structure(mesh);
  EXPECT_TRUE(s.ok());
  return std::move(s).value();
}

void expect_same_grid(const VertexGrid& a, const VertexGrid& b) {
  ASSERT_EQ(a.entries.size(), b.entries.size());
  for (std::size_t e = 0; e < a.entries.size(); ++e) {
    EXPECT_EQ(a.entries[e].position, b.entries[e].position);
    EXPECT_EQ(a.entries[e].vertex, b.entries[e].vertex);
  }
  EXPECT_EQ(a.next, b.next);
  ASSERT_EQ(a.cells.size(), b.cells.size());
  for (std::size_t c = 0; c < a.cells.size(); ++c) {
    EXPECT_EQ(a.cells[c].first, b.cells[c].first);
    EXPECT_EQ(a.cells[c].last, b.cells[c].last);
  }
}

void expect_same_structure(const MeshStructure& a, const MeshStructure& b) {
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.vertex_to_welded, b.vertex_to_welded);
  EXPECT_EQ(a.removed, b.removed);
  EXPECT_EQ(a.removed_count, b.removed_count);
  EXPECT_EQ(a.mean_longest_edge, b.mean_longest_edge);
  EXPECT_EQ(a.bounds.min, b.bounds.min);
  EXPECT_EQ(a.bounds.max, b.bounds.max);
  ASSERT_EQ(a.welded.size(), b.welded.size());
  for (std::size_t w = 0; w < a.welded.size(); ++w) {
    EXPECT_EQ(a.welded[w].sources, b.welded[w].sources) << "welded vertex " << w;
    EXPECT_EQ(a.welded[w].incident, b.welded[w].incident) << "welded vertex " << w;
    EXPECT_EQ(a.welded[w].position, b.welded[w].position);
  }
  expect_same_grid(a.grid, b.grid);
}

TEST(WeldTest, BuildingEqualsWeldingAndLinkingOneByOne) {
  const Mesh mesh = scattered_soup();
  const MeshStructure s = built_on(mesh, 8);

  MeshStructure one_by_one = built_on(Mesh{}, 1);
  one_by_one.positions = mesh.positions;
  one_by_one.triangles = mesh.triangles;
  one_by_one.removed.assign((mesh.triangles.size() + 63) / 64, 0);
  one_by_one.vertex_to_welded.assign(mesh.positions.size(), 0);
  grid_reset(one_by_one.grid, weld_tolerance(s));
  for (std::uint32_t k = 0; k < mesh.positions.size(); ++k) weld_vertex(one_by_one, mesh.positions[k], k);
  for (std::uint32_t t = 0; t < mesh.triangles.size(); ++t) link_triangle(one_by_one, t);
  remove_collapsed_triangles(one_by_one);
  one_by_one.bounds = s.bounds;
  one_by_one.mean_longest_edge = s.mean_longest_edge;

  expect_same_structure(s, one_by_one);
  // The soup has what it is meant to test.
  EXPECT_LT(s.welded.size(), 3100u);
  EXPECT_GT(s.removed_count, 1000u);
}

TEST(WeldTest, OneThreadAndEightGiveTheSameStructureAndCompaction) {
  const Mesh mesh = scattered_soup();
  MeshStructure one = built_on(mesh, 1), eight = built_on(mesh, 8);
  expect_same_structure(one, eight);
  for (std::uint32_t t = 0; t < mesh.triangles.size(); t += 7) {
    remove_triangle(one, t);
    remove_triangle(eight, t);
  }
  Mesh from_one, from_eight;
  {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
    from_one = structure_to_mesh(one);
  }
  {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 8);
    from_eight = structure_to_mesh(eight);
  }
  EXPECT_EQ(from_one.positions, from_eight.positions);
  EXPECT_EQ(from_one.triangles, from_eight.triangles);
  expect_same_structure(one, eight);
}

TEST(WeldTest, TheBoundsKeepTheFirstOfEqualExtremes) {
  // 0 and -0 compare equal; the box keeps whichever comes first, as one
  // pass over the positions does, however the pool splits them.
  std::vector<Point3> positions(20000, Point3{1, 1, 1});
  positions[3] = {0.0, 2, 2};
  positions[15000] = {-0.0, 2, 2};
  Mesh mesh;
  mesh.positions = positions;
  const MeshStructure s = built_on(mesh, 8);
  EXPECT_FALSE(std::signbit(s.bounds.min.x));
  positions[3].x = -0.0;
  positions[15000].x = 0.0;
  mesh.positions = positions;
  EXPECT_TRUE(std::signbit(built_on(mesh, 8).bounds.min.x));
}

}  // namespace
}  // namespace tessel
