// Triangle groups and boundary loops of the planar triangle structure.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mesh_structure2d/boundary_loops.h"
#include "mesh_structure2d/refine.h"
#include "mesh_structure2d/triangle_groups.h"

namespace tessel {
namespace {

using Group = std::vector<std::uint64_t>;
using Corners = std::array<std::uint64_t, 3>;

// A structure from positions and triangles with optional materials and
// corner attributes, made directly so that any sharing of edges can be set up.
struct TriangleSpec {
  // Indices into the positions given to make_structure. Their order is the winding, which sets the
  // direction of the boundary loops.
  Corners corners;
  // Having no material is a state of its own: from level 1 on, a triangle with a material does not
  // match one without.
  std::optional<std::uint32_t> material;
  std::optional<TriangleCornerAttributes2d> attributes;
};

// Goes round the build step, so nothing is welded or dropped, the cell map stays empty, and vertex
// and slot numbers are exactly the list positions. The links must hold in both directions: a
// triangle names its vertices, and each of those lists the triangle's slot.
MeshStructure2d make_structure(const std::vector<Point2>& positions, const std::vector<TriangleSpec>& triangles,
                               std::uint8_t match_level) {
  MeshStructure2d s = new_structure2d(0, match_level);
  for (const Point2& p : positions) {
    Vertex2d& v = s.vertices.emplace_back();
    v.position = p;
    v.index = s.vertices.size() - 1;
    // The offset of 100 keeps source ids apart from vertex indices, so a result that mixes them up
    // fails.
    v.source_ids = {100 + v.index};
  }
  for (const TriangleSpec& t : triangles) {
    const std::uint64_t slot = s.triangles.size();
    s.triangles.push_back(StructureTriangle2d{t.attributes, t.material, std::uint32_t(slot), t.corners});
    for (const std::uint64_t v : t.corners) s.vertices[v].triangles.push_back(slot);
  }
  return s;
}

// Keeps the loop's own order and starting point, so the comparisons below also pin where a walk
// begins and which way it runs.
std::vector<Point2> positions_of(const BoundaryLoop2d& loop) {
  std::vector<Point2> out;
  for (const BoundaryPoint2d& p : loop.points) out.push_back(p.position);
  return out;
}

// Counter-clockwise corners. The tests cut the square along the diagonal from vertex 0 to vertex
// 2.
const std::vector<Point2> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(MeshStructure2dGroups, EmptyStructuresHaveNoGroupsAndNoLoops) {
  MeshStructure2d s = make_structure(kSquare, {{{0, 1, 2}, 0, std::nullopt}}, 1);
  s.triangles[0].reset();
  // Emptying the slot leaves the vertices still listing it, so the lists are cleared by hand to
  // match.
  s.vertices[0].triangles.clear();
  s.vertices[1].triangles.clear();
  s.vertices[2].triangles.clear();
  EXPECT_TRUE(group_structure2d_triangles(s).empty());
  EXPECT_TRUE(structure2d_boundary(s, std::nullopt).empty());
  // This group names a slot that exists but is empty; it must give no loops rather than be read.
  const Group everything = {0};
  EXPECT_TRUE(structure2d_boundary(s, everything).empty());
}

TEST(MeshStructure2dGroups, GroupsAndLoopsOfTheWorkedCases) {
  struct GroupCase {
    std::string name;
    std::vector<Point2> positions;
    std::vector<TriangleSpec> triangles;
    std::uint8_t level;
    std::vector<Group> groups;
    std::vector<std::vector<std::vector<Point2>>> loops;  // per group, closed loops
  };
  // A group with an empty loop list, as for two triangles on the same vertices, has no free edge
  // at all. In the last case triangles 0 and 1 link across edge 0-1, so their loop leaves that
  // edge out and starts with triangle 0's next edge: 1 to 2, 2 to 0, 0 to 3, 3 to 1. Triangle 2
  // has another material, links to neither and keeps edge 0-1 in its own loop.
  const std::vector<GroupCase> cases = {
      {"a single triangle", kSquare, {{{0, 1, 2}, 0, {}}}, 1, {{0}}, {{{{0, 0}, {1, 0}, {1, 1}}}}},
      {"the unit square with equal materials",
       kSquare,
       {{{0, 1, 2}, 4, {}}, {{0, 2, 3}, 4, {}}},
       1,
       {{0, 1}},
       {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}},
      {"the unit square with different materials",
       kSquare,
       {{{0, 1, 2}, 4, {}}, {{0, 2, 3}, 5, {}}},
       1,
       {{0}, {1}},
       {{{{0, 0}, {1, 0}, {1, 1}}}, {{{0, 0}, {1, 1}, {0, 1}}}}},
      {"materials are ignored at level 0",
       kSquare,
       {{{0, 1, 2}, 4, {}}, {{0, 2, 3}, 5, {}}},
       0,
       {{0, 1}},
       {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}},
      {"a material against none",
       kSquare,
       {{{0, 1, 2}, 4, {}}, {{0, 2, 3}, std::nullopt, {}}},
       1,
       {{0}, {1}},
       {{{{0, 0}, {1, 0}, {1, 1}}}, {{{0, 0}, {1, 1}, {0, 1}}}}},
      {"triangles sharing only a vertex",
       {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}},
       {{{0, 1, 2}, 0, {}}, {{2, 3, 4}, 0, {}}},
       1,
       {{0}, {1}},
       {{{{0, 0}, {1, 0}, {1, 1}}}, {{{1, 1}, {2, 1}, {2, 2}}}}},
      {"two matching triangles on the same vertices have no boundary",
       {{0, 0}, {1, 0}, {0, 1}},
       {{{0, 1, 2}, 0, {}}, {{2, 1, 0}, 0, {}}},
       1,
       {{0, 1}},
       {{}}},
      {"an edge of three triangles is a boundary only of the unlinked one",
       {{0, 0}, {1, 0}, {0.5, 1}, {0.5, -1}, {0.5, 2}},
       {{{0, 1, 2}, 0, {}}, {{1, 0, 3}, 0, {}}, {{0, 1, 4}, 1, {}}},
       1,
       {{0, 1}, {2}},
       {{{{1, 0}, {0.5, 1}, {0, 0}, {0.5, -1}}}, {{{0, 0}, {1, 0}, {0.5, 2}}}}},
  };
  for (const GroupCase& c : cases) {
    const MeshStructure2d s = make_structure(c.positions, c.triangles, c.level);
    const std::vector<Group> groups = group_structure2d_triangles(s);
    // This and the loop count below must stop the test on a mismatch, because g and k index the
    // expected lists.
    ASSERT_EQ(groups, c.groups) << c.name;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const std::vector<BoundaryLoop2d> loops = structure2d_boundary(s, groups[g]);
      ASSERT_EQ(loops.size(), c.loops[g].size()) << c.name << ", group " << g;
      for (std::size_t k = 0; k < loops.size(); ++k) {
        EXPECT_TRUE(loops[k].closed) << c.name;
        EXPECT_EQ(positions_of(loops[k]), c.loops[g][k]) << c.name << ", group " << g << ", loop " << k;
      }
    }
  }
}

TEST(MeshStructure2dGroups, NormalsAndTextureCoordinatesDecideByLevel) {
  // Gives all three corners the same normal and texture coordinates, so the result does not depend
  // on which corners lie on the shared edge.
  auto corners = [](Point3 n, std::array<double, 2> uv) {
    return TriangleCornerAttributes2d{{{n, uv}, {n, uv}, {n, uv}}};
  };
  const Point3 x{1, 0, 0};
  struct MatchCase {
    std::string name;
    std::uint8_t level;
    std::optional<TriangleCornerAttributes2d> first, second;
    bool match;
  };
  // Against x, the first normal has dot product 0.9998477, the cosine of about one degree, and
  // passes; 0.9998 fails. An offset of 1e-6 in both texture coordinates passes although its length
  // is 1.4e-6, so each coordinate is compared by itself. In the case of a normal against none, the
  // second triangle's only normal sits at its corner 2, off the shared edge, and cannot help.
  // Comparisons with NaN are false, so the test must be phrased to make NaN a mismatch.
  const std::vector<MatchCase> cases = {
      {"normals at the threshold", 2, corners(x, {0, 0}), corners({0.9998477, 0.0174524, 0}, {0, 0}), true},
      {"normals beyond it", 2, corners(x, {0, 0}), corners({0.9998, 0.02, 0}, {0, 0}), false},
      {"texture coordinates are ignored at level 2", 2, corners(x, {0, 0}), corners(x, {5, 5}), true},
      {"levels above 3 act as 2", 7, corners(x, {0, 0}), corners(x, {5, 5}), true},
      {"a triangle without attributes matches", 3, corners(x, {0, 0}), std::nullopt, true},
      {"texture coordinates within 1e-6", 3, corners(x, {0, 0}), corners(x, {1e-6, 1e-6}), true},
      {"texture coordinates beyond 1e-6", 3, corners(x, {0, 0}), corners(x, {1.1e-6, 0}), false},
      {"a normal against none", 2, corners(x, {0, 0}),
       TriangleCornerAttributes2d{{{std::nullopt, std::nullopt}, {std::nullopt, std::nullopt}, {x, std::nullopt}}},
       false},
      {"a texture coordinate against none", 3, corners(x, {0, 0}),
       TriangleCornerAttributes2d{{{x, std::nullopt}, {x, std::nullopt}, {x, std::nullopt}}}, false},
      {"a normal that is not a number", 2, corners(x, {0, 0}), corners({std::nan(""), 0, 0}, {0, 0}), false},
  };
  for (const MatchCase& c : cases) {
    // Triangles (0, 1, 2) and (0, 2, 3) share the edge 0-2 at their corners
    // 0 and 2, and 0 and 1.
    const MeshStructure2d s =
        make_structure(kSquare, {{{0, 1, 2}, 1, c.first}, {{0, 2, 3}, 1, c.second}}, c.level);
    // The match must be symmetric: the second call swaps both the triangles and the ends of the
    // edge. Grouping then has to agree, with one group for a match and two otherwise.
    EXPECT_EQ(triangles_match_across_edge(s, 0, 1, 0, 2), c.match) << c.name;
    EXPECT_EQ(triangles_match_across_edge(s, 1, 0, 2, 0), c.match) << c.name;
    EXPECT_EQ(group_structure2d_triangles(s).size(), c.match ? 1u : 2u) << c.name;
  }
}

TEST(MeshStructure2dGroups, WhereTheBoundaryTouchesItselfTheSharpestRightTurnWins) {
  // Arriving at (1, 1) from (1, 0), free edges lead to (0, 1) (a left turn)
  // and to (2, 1) (a right turn); the walk takes (2, 1) and comes back.
  const MeshStructure2d s = make_structure({{1, 0}, {1, 1}, {0, 1}, {2, 1}, {2, 2}},
                                           {{{0, 1, 2}, 0, {}}, {{1, 3, 4}, 0, {}}}, 1);
  // With nullopt the walk covers the free edges of the whole structure. The two triangles share
  // only vertex 1 and would be separate groups, yet they come out here as one loop.
  const std::vector<BoundaryLoop2d> loops = structure2d_boundary(s, std::nullopt);
  ASSERT_EQ(loops.size(), 1u);
  EXPECT_TRUE(loops[0].closed);
  // The walk goes 0, 1, 3, 4, back to 1, then 2 and home to 0. Its six edges give six points, so
  // (1, 1) is listed twice; code that uses loops cannot assume distinct points.
  EXPECT_EQ(positions_of(loops[0]),
            (std::vector<Point2>{{1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 1}, {0, 1}}));
}

TEST(MeshStructure2dGroups, OpenBoundariesAndMissingSourceIds) {
  // The unit square's loop carries the first source id of each vertex, or the
  // all-ones value where a vertex has none. Asked for its first triangle
  // alone, the diagonal stays interior (the matching neighbour counts even
  // outside the group), so the two remaining edges form an open chain whose
  // last end vertex is not listed.
  MeshStructure2d s = make_structure(kSquare, {{{0, 1, 2}, 0, {}}, {{0, 2, 3}, 0, {}}}, 1);
  // Vertex 3 is the last point of the loop, where the all-ones value is then expected.
  s.vertices[3].source_ids.clear();
  const std::vector<BoundaryLoop2d> loops = structure2d_boundary(s, std::nullopt);
  ASSERT_EQ(loops.size(), 1u);
  ASSERT_EQ(loops[0].points.size(), 4u);
  EXPECT_EQ(loops[0].points[0].source_id, 100u);
  EXPECT_EQ(loops[0].points[3].source_id, kNoSourceId);

  const Group first = {0};
  const std::vector<BoundaryLoop2d> part = structure2d_boundary(s, first);
  ASSERT_EQ(part.size(), 1u);
  EXPECT_FALSE(part[0].closed);
  // Each point is the start of one boundary edge, 0 to 1 and 1 to 2, so an open chain of two edges
  // lists two points and leaves out (1, 1).
  EXPECT_EQ(positions_of(part[0]), (std::vector<Point2>{{0, 0}, {1, 0}}));
}

TEST(MeshStructure2dGroups, AnLShapeWithATJunctionSeamIsOneCounterClockwiseLoop) {
  // A 2 by 1 bar and a unit square on its left half, as loose triangles: the
  // square's lower corner (1, 1) lies inside the bar's upper edge.
  auto record = [](Point2 a, std::uint32_t ia, Point2 b, std::uint32_t ib, Point2 c, std::uint32_t ic,
                   std::uint32_t source) { return Triangle2d{{{{a, ia}, {b, ib}, {c, ic}}}, source}; };
  const std::vector<Triangle2d> records = {
      record({0, 0}, 0, {2, 0}, 1, {2, 1}, 2, 0),
      record({0, 0}, 0, {2, 1}, 2, {0, 1}, 3, 1),
      record({0, 1}, 3, {1, 1}, 4, {1, 2}, 5, 2),
      record({0, 1}, 3, {1, 2}, 5, {0, 2}, 6, 3),
  };
  std::vector<std::optional<TriangleCornerAttributes2d>> attributes;
  for (const Triangle2d& r : records) {
    TriangleCornerAttributes2d corners;
    for (std::size_t i = 0; i < 3; ++i) {
      const Point2 p = r.corners[i].point;
      // At level 3 both halves of the seam must agree in normal and texture coordinates. The
      // coordinates here equal the position, so a value interpolated at (1, 1) along the bar's
      // upper edge is (1, 1), the same as the square's own corner carries.
      corners[i] = CornerAttributes2d{Point3{0, 0, 1}, std::array<double, 2>{p.x, p.y}};
    }
    attributes.push_back(corners);
  }
  const std::vector<std::uint32_t> materials(records.size(), 2);

  // The maps of build, refinement, grouping and tracing all hash with the
  // structure's seed; the outcome must not change with it.
  for (const std::uint64_t seed : {0ULL, 0x5eedULL, 0xffffffffffffffffULL}) {
    MeshStructure2d s = new_structure2d(0, 3);
    // The seed has to be set before the build: the new map is empty, and swapping it in later
    // would lose the welded cells.
    s.cell_map = decltype(s.cell_map)(0, SeededHash{seed});
    ASSERT_TRUE(build_structure2d(s, records, std::span<const std::uint32_t>(materials),
                                  std::span<const std::optional<TriangleCornerAttributes2d>>(attributes)));
    // The upper edge of record 1 runs from (2, 1) to (0, 1) and passes through the vertex at (1,
    // 1). Until it is split there, the bar and the square have no whole edge in common and cannot
    // form one group.
    EXPECT_EQ(refine_structure2d(s, 8), 1u);
    const std::vector<Group> groups = group_structure2d_triangles(s);
    ASSERT_EQ(groups.size(), 1u);
    // Source 1 appears twice because its triangle was cut in two at (1, 1). Both pieces keep the
    // source number and come after the untouched triangles 0, 2 and 3.
    EXPECT_EQ(structure2d_source_triangles(s, groups[0]), (std::vector<std::uint32_t>{0, 2, 3, 1, 1}));

    const std::vector<BoundaryLoop2d> loops = structure2d_boundary(s, groups[0]);
    ASSERT_EQ(loops.size(), 1u);
    ASSERT_TRUE(loops[0].closed);
    // The seam is gone from the outline, but (1, 1) stays as the inner corner of the L. (0, 1)
    // stays too, although it lies on the straight left side: loops are not simplified.
    EXPECT_EQ(positions_of(loops[0]),
              (std::vector<Point2>{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}}));
    std::vector<std::uint64_t> ids;
    double area = 0;
    for (std::size_t i = 0; i < loops[0].points.size(); ++i) {
      ids.push_back(loops[0].points[i].source_id);
      // The shoelace sum, with the modulo joining the last point to the first. The cross products
      // are 0, 2, 1, 1, 2, 0, 0, and half their sum is 3, the bar's 2 plus the square's 1. A
      // clockwise loop would give -3.
      area += cross(loops[0].points[i].position, loops[0].points[(i + 1) % loops[0].points.size()].position) / 2;
    }
    // The ids follow the loop, not the input order. Id 4 at (1, 1) shows that the split used the
    // square's existing vertex.
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{0, 1, 2, 4, 5, 6, 3}));
    EXPECT_DOUBLE_EQ(area, 3);
  }
}

}  // namespace
}  // namespace tessel
