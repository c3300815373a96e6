// The triangle structure: welding, incidence, removal, the edge map, the
// one-ring queries and the compaction back into a mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#include "structure/edge_map.h"
#include "structure/mesh_structure.h"

namespace tessel {
namespace {

// Stands for a coordinate whose difference from itself is NaN, so two equal infinite positions
// have no usable distance between them.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Sets positions and triangles only. The optional per-vertex lists stay absent, so a test that
// needs normals, texture coordinates or materials assigns them afterwards, one entry per position.
Mesh mesh_of(std::vector<Point3> positions, std::vector<TriangleIndices> triangles) {
  Mesh mesh;
  mesh.positions = std::move(positions);
  mesh.triangles = std::move(triangles);
  return mesh;
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so cannot stand in a
// function that returns one. The structure is moved out of the result, not copied.
MeshStructure built(const Mesh& mesh) {
  auto s = build_structure(mesh);
  EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error());
  return std::move(s).value();
}

using Ids = std::vector<std::uint32_t>;

// Two triangles over the unit square sharing the edge 1-2.
Mesh unit_square() { return mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {2, 1, 3}}); }

// A closed fan: the apex at 0, a ring of n vertices, and a bottom centre
// closing the surface.
Mesh closed_cone(std::uint32_t n) {
  // Vertex ids are fixed by the order of pushing: the apex is 0, the ring is 1 to n and the bottom
  // centre is n + 1.
  std::vector<Point3> positions = {{0, 0, 1}};
  for (std::uint32_t i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    positions.push_back({std::cos(a), std::sin(a), 0});
  }
  positions.push_back({0, 0, -1});
  std::vector<TriangleIndices> triangles;
  for (std::uint32_t i = 0; i < n; ++i) {
    // The modulo closes the ring: with n = 4 and i = 3, a is 4 and b wraps round to 1.
    const std::uint32_t a = 1 + i, b = 1 + (i + 1) % n;
    triangles.push_back({0, a, b});
    // The bottom triangle runs the ring edge from b to a while the top one runs it from a to b, so
    // the two sides are wound consistently.
    triangles.push_back({n + 1, b, a});
  }
  return mesh_of(positions, triangles);
}

// With no positions the box is empty and the tolerance falls to its floor. A list that is present
// but empty must come back present, and an absent one must stay absent.
TEST(StructureTest, AnEmptyMeshGivesAnEmptyStructureAndMesh) {
  Mesh mesh;
  mesh.materials = {Json{{"name", "steel"}}};
  mesh.normals = std::vector<Point3>{};
  MeshStructure s = built(mesh);
  EXPECT_TRUE(s.welded.empty());
  EXPECT_TRUE(s.bounds.is_empty());
  EXPECT_EQ(s.mean_longest_edge, 0);
  EXPECT_EQ(weld_tolerance(s), 1e-15);
  EXPECT_TRUE(s.removed.empty());
  EXPECT_TRUE(s.no_vertex_materials);
  const Mesh out = structure_to_mesh(s);
  EXPECT_TRUE(out.triangles.empty());
  EXPECT_EQ(out.materials, mesh.materials);
  ASSERT_TRUE(out.normals.has_value());
  EXPECT_TRUE(out.normals->empty());
  EXPECT_FALSE(out.uvs.has_value());
}

TEST(StructureTest, WeldToleranceFollowsTheDiagonalAndTheMeanEdge) {
  Aabb box;
  box.include({0, 0, 0});
  box.include({3, 4, 0});
  // The diagonal is 5, so its rule gives 1e-6 x 5 = 5e-6. A positive mean edge gives 0.05 x mean,
  // and the smaller value wins: 1e-5 gives 5e-7, while 1 gives 0.05 and leaves 5e-6. A mean of 0
  // or NaN falls back to the diagonal.
  EXPECT_DOUBLE_EQ(weld_tolerance(box, 0), 5e-6);
  EXPECT_DOUBLE_EQ(weld_tolerance(box, 1e-5), 5e-7);
  EXPECT_DOUBLE_EQ(weld_tolerance(box, 1), 5e-6);
  EXPECT_DOUBLE_EQ(weld_tolerance(box, std::nan("")), 5e-6);
  // A huge box does not overflow; a tiny one is floored.
  Aabb huge;
  // Squaring 2e300 would exceed the range of double, so the diagonal can't come from a plain sum
  // of squares.
  huge.include({-1e300, -1e300, 0});
  huge.include({1e300, 1e300, 0});
  EXPECT_DOUBLE_EQ(weld_tolerance(huge, 0), 1e-6 * 2e300 * std::sqrt(2.0));
  Aabb tiny;
  tiny.include({0, 0, 0});
  tiny.include({1e-12, 0, 0});
  // 1e-6 x 1e-12 would be 1e-18, which is raised to the floor.
  EXPECT_EQ(weld_tolerance(tiny, 0), 1e-15);
  // No floor applies to the edge-based value.
  EXPECT_EQ(weld_tolerance(box, 1e-20), 0.05 * 1e-20);
}

TEST(StructureTest, VerticesJoinTheFirstPositionAndDoNotChain) {
  // No triangles: t = 1e-6 x diagonal = 1e-6.
  const double t = 1e-6;
  // Vertex 1 lies 0.8 t from vertex 0 and joins it. Vertex 2 is only 0.8 t from vertex 1, but what
  // counts is the welded position, still at 0 and 1.6 t away, so it starts a welded vertex of its
  // own. The last vertex makes the diagonal 1.
  MeshStructure s = built(mesh_of({{0, 0, 0}, {0.8 * t, 0, 0}, {1.6 * t, 0, 0}, {1, 0, 0}}, {}));
  ASSERT_EQ(weld_tolerance(s), t);
  EXPECT_EQ(s.vertex_to_welded, (Ids{0, 0, 1, 2}));
  // Welding also moves the mesh vertex itself onto the position of the welded vertex it joined.
  EXPECT_EQ(s.positions[1], (Point3{0, 0, 0}));
  EXPECT_EQ(s.positions[2], (Point3{1.6 * t, 0, 0}));
  EXPECT_EQ(s.welded[0].sources, (Ids{0, 1}));
  EXPECT_TRUE(s.welded[0].incident.empty());
}

TEST(StructureTest, EqualPositionsWeldButInfiniteOnesNever) {
  MeshStructure s = built(mesh_of({{1, 2, 3}, {kInf, 0, 0}, {1, 2, 3}, {kInf, 0, 0}}, {}));
  // Vertices 0 and 2 share welded vertex 0. Vertices 1 and 3 have equal coordinates too, yet get 1
  // and 2.
  EXPECT_EQ(s.vertex_to_welded, (Ids{0, 1, 0, 2}));
  EXPECT_EQ(s.welded.size(), 3u);
}

TEST(StructureTest, WeldingAllVerticesEqualsWeldingThemOneByOne) {
  // Clusters of points closer together than the tolerance, visited in a
  // scattered order, so that many lookups find several candidates.
  std::mt19937_64 random(23);
  // Cluster centres are 1e-5 apart and offsets reach 2.5e-6, so different clusters stay at least
  // 5e-6 apart, beyond the tolerance of about 1.7e-6. Only points of one cluster can weld, about
  // 15 in each of the 1331.
  std::uniform_int_distribution<int> centre(0, 10);
  std::uniform_real_distribution<double> offset(-2.5e-6, 2.5e-6);
  std::vector<Point3> points;
  for (int i = 0; i < 20000; ++i) {
    points.push_back({centre(random) * 1e-5 + offset(random), centre(random) * 1e-5 + offset(random),
                      centre(random) * 1e-5 + offset(random)});
  }
  points.push_back({1, 1, 1});  // sets the tolerance to 1e-6 x sqrt 3
  MeshStructure all = built(mesh_of(points, {}));

  MeshStructure one_by_one = built(mesh_of({}, {}));
  one_by_one.positions = points;
  one_by_one.vertex_to_welded.assign(points.size(), 0);
  // The grid needs the tolerance of the full point set; the structure built from an empty mesh
  // would have only the floor of 1e-15.
  grid_reset(one_by_one.grid, weld_tolerance(all));
  // Ascending order matters: the first vertex to arrive fixes the position that later ones are
  // compared with.
  for (std::uint32_t k = 0; k < points.size(); ++k) weld_vertex(one_by_one, points[k], k);

  EXPECT_EQ(all.vertex_to_welded, one_by_one.vertex_to_welded);
  EXPECT_EQ(all.positions, one_by_one.positions);
  ASSERT_EQ(all.welded.size(), one_by_one.welded.size());
  for (std::size_t w = 0; w < all.welded.size(); ++w) EXPECT_EQ(all.welded[w].sources, one_by_one.welded[w].sources);
  // Makes sure the comparison means something: more than a quarter of the points must have joined
  // an earlier one.
  EXPECT_LT(all.welded.size(), points.size() * 3 / 4);
}

TEST(StructureTest, BuildingLinksTrianglesAndRemovesCollapsedOnes) {
  // Vertex 4 welds onto vertex 1, so triangle 2 collapses.
  MeshStructure s = built(mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {{0, 1, 2}, {2, 1, 3}, {1, 4, 3}}));
  EXPECT_EQ(s.welded.size(), 4u);
  EXPECT_EQ(s.welded[1].incident, (Ids{0, 1}));
  EXPECT_EQ(s.welded[3].incident, (Ids{1}));
  EXPECT_TRUE(is_removed(s, 2));
  EXPECT_EQ(s.removed_count, 1u);
  EXPECT_EQ(s.removals_total, 1u);
  // The collapsed triangle still counts in the mean with its longest edge of 1, beside the two
  // diagonals of length sqrt 2.
  EXPECT_DOUBLE_EQ(s.mean_longest_edge, (std::sqrt(2.0) * 2 + 1) / 3);

  // Removing a triangle twice must not count it twice.
  remove_triangle(s, 2);
  EXPECT_EQ(s.removed_count, 1u);
  EXPECT_EQ(s.removals_total, 1u);

  const Mesh out = structure_to_mesh(s);
  EXPECT_EQ(out.triangles, (std::vector<TriangleIndices>{{0, 1, 2}, {2, 1, 3}}));
  EXPECT_EQ(out.positions.size(), 4u);
  // Turning the structure back compacts it in place, so no removed triangle is left to count,
  // while removals_total keeps running.
  EXPECT_EQ(s.removed_count, 0u);
  EXPECT_EQ(s.removals_total, 1u);
}

TEST(StructureTest, RemovalUnlinksAndBitsBeyondTheListReadAsLive) {
  MeshStructure s = built(unit_square());
  EXPECT_FALSE(is_removed(s, 1000));
  remove_triangle(s, 0);
  EXPECT_TRUE(is_removed(s, 0));
  EXPECT_EQ(s.welded[1].incident, (Ids{1}));
  EXPECT_TRUE(s.welded[0].incident.empty());
  // Triangles appended later start live; removing one past the words grows
  // the list as needed.
  while (s.triangles.size() <= 130) s.triangles.push_back({0, 1, 3});
  EXPECT_FALSE(is_removed(s, 130));
  remove_triangle(s, 130);
  // The bits are held 64 to a word: 130 / 64 = 2, so three words are needed.
  EXPECT_EQ(s.removed.size(), 3u);
  EXPECT_TRUE(is_removed(s, 130));
  EXPECT_EQ(s.removed_count, 2u);
}

TEST(StructureTest, OneRingQueries) {
  MeshStructure s = built(unit_square());
  // The stale 99 shows that a query replaces what its output list held instead of appending to it.
  Ids out = {99};
  vertex_neighbours(s, 1, out);
  // Vertex 2 belongs to both triangles around vertex 1 but is listed once.
  EXPECT_EQ(out, (Ids{0, 2, 3}));
  triangles_on_edge(s, 1, 2, out);
  EXPECT_EQ(out, (Ids{0, 1}));
  triangles_on_edge(s, 0, 3, out);
  EXPECT_TRUE(out.empty());
  // With both ends equal, the query returns every live triangle at that vertex.
  triangles_on_edge(s, 2, 2, out);
  EXPECT_EQ(out, (Ids{0, 1}));
  remove_triangle(s, 0);
  triangles_on_edge(s, 1, 2, out);
  EXPECT_EQ(out, (Ids{1}));
}

// A closed fan needs two live triangles on each edge leaving the vertex. Removing triangle 0 from
// the cone leaves the edges from the apex to ring vertices 1 and 2 with one each.
TEST(StructureTest, ClosedFanVertices) {
  MeshStructure square = built(unit_square());
  EXPECT_FALSE(is_closed_fan_vertex(square, 1));  // on the boundary
  remove_triangle(square, 0);
  EXPECT_FALSE(is_closed_fan_vertex(square, 0));  // no live triangle

  for (std::uint32_t n : {4u, 30u}) {  // 30 neighbours go past the fixed storage
    MeshStructure cone = built(closed_cone(n));
    EXPECT_TRUE(is_closed_fan_vertex(cone, 0)) << n;
    remove_triangle(cone, 0);
    EXPECT_FALSE(is_closed_fan_vertex(cone, 0)) << n;
  }

  // A third triangle on the edge 0-1 makes it non-manifold.
  Mesh mesh = closed_cone(4);
  mesh.positions.push_back({0.5, 0.5, 3});
  // The apex, four ring vertices and bottom centre take ids 0 to 5, so the vertex just added is 6.
  mesh.triangles.push_back({0, 1, 6});
  MeshStructure fin = built(mesh);
  EXPECT_FALSE(is_closed_fan_vertex(fin, 0));
}

TEST(StructureTest, EdgeMapOfTwoTrianglesSharingAnEdge) {
  const MeshStructure s = built(unit_square());
  const EdgeMap map = build_edge_map(s);
  // Keys stand in the order in which walking the triangles' corners first meets each edge. Edge
  // 2-1 of the second triangle finds the key of 1-2 and adds to its list, so there are five keys,
  // not six.
  EXPECT_EQ(map.keys, (std::vector<std::uint64_t>{edge_key(0, 1), edge_key(1, 2), edge_key(2, 0), edge_key(1, 3),
                                                  edge_key(3, 2)}));
  EXPECT_EQ(map.lists[1], (Ids{0, 1}));
  EXPECT_EQ(map.lists[3], (Ids{1}));
  // The smaller id goes above bit 27 and the larger below, so both directions of an edge share one
  // key. Ids must stay below 2^27, or the larger would spill into the smaller.
  EXPECT_EQ(edge_key(5, 3), (std::uint64_t{3} << 27) + 5);
  EXPECT_EQ(edge_key_low(edge_key(5, 3)), 3u);
  EXPECT_EQ(edge_key_high(edge_key(5, 3)), 5u);
}

TEST(StructureTest, TriangleNormalsAndLiveCorners) {
  MeshStructure s = built(mesh_of({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {4, 0, 0}}, {{0, 1, 2}, {0, 3, 4}, {2, 1, 0}}));
  EXPECT_EQ(structure_triangle_normal(s, 0), (Point3{0, 0, 1}));
  // Corners at x = 0, 1 and 4 on one line span no area, so there is no normal to return.
  EXPECT_FALSE(structure_triangle_normal(s, 1));
  EXPECT_EQ(structure_triangle_normal(s, 2), (Point3{0, 0, -1}));
  remove_triangle(s, 1);
  std::vector<TriangleCorners> corners;
  for (const TriangleCorners& c : live_triangle_corners(s)) corners.push_back(c);
  ASSERT_EQ(corners.size(), 2u);
  // The walk skips removed triangle 1, so the second entry is triangle 2, which starts at vertex
  // 2.
  EXPECT_EQ(corners[1][0], (Point3{0, 2, 0}));
}

TEST(StructureTest, CompactionRenumbersAndCarriesPerVertexLists) {
  Mesh mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}}, {{0, 1, 2}, {2, 1, 3}});
  mesh.normals = std::vector<Point3>{{0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}, {0, 0, 5}};
  mesh.uvs = std::vector<Uv>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}};
  mesh.vertex_materials = std::vector<std::uint32_t>{0, 1, 2, 3, 4};

  // Nothing removed: the unused vertex 4 stays.
  MeshStructure kept = built(mesh);
  EXPECT_EQ(structure_to_mesh(kept).positions.size(), 5u);

  MeshStructure s = built(mesh);
  remove_triangle(s, 0);
  const Mesh out = structure_to_mesh(s);
  // Only vertices 1, 2 and 3 are still used. They become 0, 1 and 2 in their old order, which
  // turns (2, 1, 3) into (1, 0, 2).
  EXPECT_EQ(out.triangles, (std::vector<TriangleIndices>{{1, 0, 2}}));
  EXPECT_EQ(out.positions, (std::vector<Point3>{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
  EXPECT_EQ(*out.normals, (std::vector<Point3>{{0, 0, 2}, {0, 0, 3}, {0, 0, 4}}));
  EXPECT_EQ(*out.uvs, (std::vector<Uv>{{1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(*out.vertex_materials, (Ids{1, 2, 3}));
  // The structure is welded and linked anew and stays usable.
  EXPECT_EQ(s.welded.size(), 3u);
  EXPECT_EQ(s.welded[0].incident, (Ids{0}));
  EXPECT_FALSE(is_removed(s, 0));
  // The box shrinks from (5, 5, 5), since the unused far vertex was dropped.
  EXPECT_EQ(s.bounds.max, (Point3{1, 1, 0}));
}

// Three triangles, one far off, and a second triangle's corner 5e-4 from the
// first's; and a thousand tiny triangles, whose short edges keep the weld
// tolerance below that distance until they are removed and above it after.
// Every list per vertex is present.
Mesh corners_that_weld_once_tiny_ones_go() {
  // The large triangles' longest edges, about 1.41, 2 and 1.41, averaged over all 1003 triangles
  // give 4.8e-3, and 0.05 of that is 2.4e-4, below the gap of 5e-4. Averaged over those three
  // alone they give 1.6, so the diagonal of about 1001 decides and the tolerance is 1e-3.
  Mesh mesh = mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5e-4, 0, 0}, {1, 1, 0}, {0, 2, 0}, {1000, 0, 0},
                       {1001, 0, 0}, {1000, 1, 0}},
                      {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}});
  for (int i = 0; i < 1000; ++i) {
    const double x = 2 + 0.01 * i;
    // Read before the insert, which changes the size that the three new ids count from.
    const auto first = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(), {{x, 0.5, 0}, {x + 1e-5, 0.5, 0}, {x, 0.5 + 1e-5, 0}});
    mesh.triangles.push_back({first, first + 1, first + 2});
  }
  const std::size_t n = mesh.positions.size();
  mesh.normals = std::vector<Point3>(n, Point3{0, 0, 1});
  mesh.uvs = std::vector<Uv>(n, Uv{0.5f, 0.25f});
  mesh.vertex_materials = std::vector<std::uint32_t>(n, 0);
  mesh.materials = {Json("steel")};
  return mesh;
}

TEST(StructureTest, TakingTheMeshGivesWhatTurningItBackGives) {
  const Mesh mesh = corners_that_weld_once_tiny_ones_go();
  for (const bool remove_tiny : {false, true}) {
    MeshStructure kept = built(mesh);
    // Checks the premise: the close corners must start out as separate welded vertices.
    ASSERT_NE(kept.vertex_to_welded[3], kept.vertex_to_welded[0]);
    if (remove_tiny) {
      for (std::uint32_t t = 3; t < kept.triangles.size(); ++t) remove_triangle(kept, t);
    }
    // Copied before the next line, because turning the structure back compacts and welds it in
    // place. Both ways must start from the same state.
    MeshStructure taken = kept;
    const Mesh expected = structure_to_mesh(kept);
    const Mesh out = take_mesh(std::move(taken));
    EXPECT_EQ(out.triangles, expected.triangles);
    EXPECT_EQ(out.positions, expected.positions);
    EXPECT_EQ(out.normals, expected.normals);
    EXPECT_EQ(out.uvs, expected.uvs);
    EXPECT_EQ(out.vertex_materials, expected.vertex_materials);
    EXPECT_EQ(out.materials, expected.materials);
  }
  // The weld anew after the tiny triangles went moved the close corner.
  MeshStructure s = built(mesh);
  for (std::uint32_t t = 3; t < s.triangles.size(); ++t) remove_triangle(s, t);
  EXPECT_EQ(take_mesh(std::move(s)).positions[3], (Point3{0, 0, 0}));
}

TEST(StructureTest, MeshesBreakingTheRecordRulesAreRefused) {
  auto bad_corner = build_structure(mesh_of({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}}));
  // With two positions the valid ids are 0 and 1, so 2 is the first one past the end. The refusal
  // comes back as an error value that names the triangle and the vertex.
  ASSERT_FALSE(bad_corner.ok());
  EXPECT_EQ(bad_corner.error(), "build_structure: triangle 0 uses vertex 2 of 2 positions");

  Mesh short_normals = unit_square();
  short_normals.normals = std::vector<Point3>{{0, 0, 1}};
  auto bad_list = build_structure(short_normals);
  ASSERT_FALSE(bad_list.ok());
  EXPECT_EQ(bad_list.error(), "build_structure: 1 normals for 4 positions");
}

// A height field of n x n quads as a triangle soup (every triangle with its
// own corners, as a file of loose triangles gives them), each corner jittered
// by less than a tenth of the weld tolerance.
Mesh jittered_soup(std::mt19937_64& random, int n, std::vector<Point3>& grid_points) {
  // Two copies of one grid point differ by at most 2e-8 per axis, far below the weld tolerance,
  // while grid points lie 1 / n apart.
  std::uniform_real_distribution<double> height(0, 0.3), jitter(-1e-8, 1e-8);
  grid_points.clear();
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) grid_points.push_back({double(i) / n, double(j) / n, height(random)});
  Mesh mesh;
  const auto corner = [&](int i, int j) {
    // Grid points are stored row by row with n + 1 per row: for n = 12, i = 2 and j = 1 the index
    // is 15.
    const Point3 p = grid_points[j * (n + 1) + i];
    mesh.positions.push_back({p.x + jitter(random), p.y + jitter(random), p.z + jitter(random)});
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
  };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      // A braced list is evaluated left to right, so the three calls add vertices in corner order
      // and the random draws are repeatable.
      mesh.triangles.push_back({corner(i, j), corner(i + 1, j), corner(i, j + 1)});
      mesh.triangles.push_back({corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1)});
    }
  }
  return mesh;
}

TEST(StructureTest, AStructureTurnedBackGivesTheSameTrianglesUpToWelding) {
  std::mt19937_64 random(17);
  std::vector<Point3> grid_points;
  for (int round = 0; round < 5; ++round) {
    const Mesh mesh = jittered_soup(random, 12, grid_points);
    MeshStructure s = built(mesh);
    const double t = weld_tolerance(s);
    ASSERT_GT(t, 1e-7);
    // The 864 loose corners must weld back to exactly the 13 x 13 = 169 grid points.
    EXPECT_EQ(s.welded.size(), grid_points.size());
    EXPECT_EQ(s.removed_count, 0u);

    // Remove a random third, then compare the survivors in order.
    std::vector<bool> dropped(mesh.triangles.size());
    for (std::uint32_t tri = 0; tri < mesh.triangles.size(); ++tri) {
      // Round 0 drops nothing, which covers turning back an untouched structure.
      dropped[tri] = round > 0 && random() % 3 == 0;
      if (dropped[tri]) remove_triangle(s, tri);
    }
    const Mesh out = structure_to_mesh(s);
    std::size_t next = 0;
    for (std::uint32_t tri = 0; tri < mesh.triangles.size(); ++tri) {
      if (dropped[tri]) continue;
      // Stops the test before the reads below could run past the end if too few triangles came
      // back.
      ASSERT_LT(next, out.triangles.size());
      for (int c = 0; c < 3; ++c) {
        const Point3 before = mesh.positions[mesh.triangles[tri][c]];
        const Point3 after = out.positions[out.triangles[next][c]];
        // Ids are renumbered and a corner may have moved onto the position it welded to, so
        // positions are compared, and only to within the tolerance.
        EXPECT_LT(length(before - after), t);
      }
      ++next;
    }
    // Catches surplus triangles, which the loop over the survivors would not notice.
    EXPECT_EQ(next, out.triangles.size());
    // Every position of the result sits on its welded vertex.
    for (std::uint32_t k = 0; k < s.positions.size(); ++k)
      EXPECT_EQ(s.positions[k], s.welded[s.vertex_to_welded[k]].position);
  }
}

}  // namespace
}  // namespace tessel
