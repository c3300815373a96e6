// The analysis lists that the boolean clean-up repairs and removes:
// degenerate triangles and repeated triangles.
#include <gtest/gtest.h>

#include "analyzer/triangle_quality.h"
#include "predicates/triangle.h"
#include "simplifier_fixtures.h"

namespace tessel {
namespace {

using fixtures::built;
using fixtures::Ids;
using fixtures::mesh_of;

// Makes triangle t use the given corners while keeping the incidence lists
// right, as an edit would.
void repoint(MeshStructure& s, std::uint32_t t, TriangleIndices corners) {
  unlink_triangle(s, t);
  s.triangles[t] = corners;
  link_triangle(s, t);
}

TEST(FixerCandidatesTest, DegenerateTrianglesByEdgeAreaAndCollapse) {
  // The side of exactly the tolerance: with p0 = 0, p1 = (e, 0, 0) and
  // p2 = (0, 1, 0), the tolerance is 1e-7 x |p1 - p2|.
  const double e = 1e-7 * std::sqrt(1 + 1e-14);
  ASSERT_EQ(relative_tolerance(1e-7, longest_edge(Point3{0, 0, 0}, Point3{e, 0, 0}, Point3{0, 1, 0})), e);
  struct Case {
    const char* name;
    std::vector<Point3> corners;
    bool degenerate;
  };
  const Case cases[] = {
      {"a sound triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, false},
      {"shortest side 1e-8 of the longest", {{0, 0, 0}, {1e-8, 0, 0}, {0, 1, 0}}, true},
      {"a side of exactly the tolerance", {{0, 0, 0}, {e, 0, 0}, {0, 1, 0}}, false},
      {"a sliver with twice its area at most tol^2", {{0, 0, 0}, {1, 0, 0}, {0.5, 5e-15, 0}}, true},
      {"collinear corners", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Corners this close would weld, so the triangle is built with corner 1
    // elsewhere and then moved, welded vertex and all.
    MeshStructure s = built(mesh_of({c.corners[0], {0.5, 0.5, 0}, c.corners[2]}, {{0, 1, 2}}));
    s.positions[1] = c.corners[1];
    s.welded[fixtures::welded_of(s, 1)].position = c.corners[1];
    EXPECT_EQ(find_degenerate_triangles(s), c.degenerate ? Ids{0} : Ids{});
  }
}

TEST(FixerCandidatesTest, DegenerateListSkipsRemovedAndListsLiveCollapsed) {
  MeshStructure s = built(mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}},
                                  {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}}));
  repoint(s, 1, {1, 3, 1});
  EXPECT_TRUE(is_collapsed_triangle(s, 1));
  EXPECT_FALSE(is_collapsed_triangle(s, 0));
  EXPECT_EQ(find_degenerate_triangles(s), (Ids{1}));
  EXPECT_TRUE(find_duplicate_triangles(s).empty()) << "a collapsed triangle is never a duplicate";
  remove_triangle(s, 1);
  EXPECT_TRUE(find_degenerate_triangles(s).empty());
  EXPECT_TRUE(is_collapsed_triangle(s, 1)) << "the removed bit is not consulted";
}

TEST(FixerCandidatesTest, DuplicatesRepeatTheCyclicOrder) {
  struct Case {
    const char* name;
    std::vector<TriangleIndices> triangles;
    bool remove_first;
    Ids duplicates;
  };
  const Case cases[] = {
      {"two copies", {{0, 1, 2}, {0, 1, 2}}, false, {1}},
      {"three copies, rotated", {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}}, false, {1, 2}},
      {"the opposite cyclic order", {{0, 1, 2}, {0, 2, 1}}, false, {}},
      {"the first copy removed", {{0, 1, 2}, {3, 1, 0}, {0, 1, 2}}, true, {}},
      {"welded corners count, not mesh vertices", {{0, 1, 2}, {4, 1, 2}}, false, {1}},
      {"two sets with different smallest corners, interleaved",
       {{1, 2, 3}, {0, 1, 2}, {2, 3, 1}, {1, 2, 0}, {3, 1, 2}},
       false,
       {2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshStructure s = built(mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, -1, 0}, {0, 0, 0}}, c.triangles));
    if (c.remove_first) remove_triangle(s, 0);
    EXPECT_EQ(find_duplicate_triangles(s), c.duplicates);
  }
}

TEST(FixerCandidatesTest, EmptyAndFullyRemovedStructuresListNothing) {
  MeshStructure empty = built(Mesh{});
  EXPECT_TRUE(find_degenerate_triangles(empty).empty());
  EXPECT_TRUE(find_duplicate_triangles(empty).empty());
  MeshStructure s = built(mesh_of({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}, {0, 1, 2}}));
  remove_triangle(s, 0);
  remove_triangle(s, 1);
  EXPECT_TRUE(find_degenerate_triangles(s).empty());
  EXPECT_TRUE(find_duplicate_triangles(s).empty());
}

}  // namespace
}  // namespace tessel
