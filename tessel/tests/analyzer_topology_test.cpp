// The topology lists of the analysis: edge-connected components,
// non-manifold vertices and misoriented edges.
#include <gtest/gtest.h>

#include "analyzer/topology.h"
#include "classify_fixtures.h"

namespace tessel {
namespace {

using testing::built;
using testing::mesh_of;
using Ids = std::vector<std::uint32_t>;
using Edges = std::vector<WeldedEdge>;

// Keeps the order of the components, so comparing the result with a literal list checks the
// sorting as well as the sizes.
std::vector<std::size_t> sizes(const std::vector<Component>& components) {
  std::vector<std::size_t> out;
  for (const Component& c : components) out.push_back(c.size());
  return out;
}

// Two triangles meeting only at the origin.
Mesh bow_tie() { return mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}}); }

// Three triangles on the edge 0-1 with different third corners.
Mesh book() {
  // The triangles run along 0-1 forwards, backwards and forwards again, so no choice of windings
  // could pair them all off.
  return mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
}

// Each entry may list the corners from a different start: {0, 1, 2} and {1, 2, 0} face the same
// way, {0, 2, 1} faces the other way.
Mesh copies_of_a_triangle(std::vector<TriangleIndices> copies) {
  return mesh_of({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::move(copies));
}

TEST(AnalyzerTopologyTest, Table) {
  struct Case {
    const char* name;
    Mesh mesh;
    // Only a shared edge joins triangles: the bow tie gives {1, 1}, while the book's
    // three-triangle edge still gives {3}.
    std::vector<std::size_t> component_sizes;
    Ids non_manifold;
    // Rows expect entries only where exactly two triangles run along an edge in the same
    // direction. The book and the three copies expect none, since their shared edges carry three.
    Edges misoriented;
  };
  const Case cases[] = {
      {"empty", Mesh{}, {}, {}, {}},
      {"one triangle", copies_of_a_triangle({{0, 1, 2}}), {1}, {}, {}},
      {"closed tetrahedron", testing::tetrahedron(), {4}, {}, {}},
      {"tetrahedron with one face turned",
       testing::with_triangle_turned(testing::tetrahedron(), 3),
       {4},
       {},
       Edges{{1, 2}, {1, 3}, {2, 3}}},
      {"two triangles at one vertex", bow_tie(), {1, 1}, {0}, {}},
      {"three triangles on one edge", book(), {3}, {0, 1}, {}},
      {"two copies in one cyclic order",
       copies_of_a_triangle({{0, 1, 2}, {1, 2, 0}}),
       {2},
       {},
       Edges{{0, 1}, {1, 2}, {0, 2}}},
      {"three copies", copies_of_a_triangle({{0, 1, 2}, {1, 2, 0}, {2, 0, 1}}), {3}, {}, {}},
      {"two copies in opposite orders", copies_of_a_triangle({{0, 1, 2}, {0, 2, 1}}), {2}, {}, {}},
      {"two holes touching at a vertex", testing::cube_with_touching_holes(), {10}, {7}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MeshStructure s = built(c.mesh);
    EXPECT_EQ(sizes(find_components(s)), c.component_sizes);
    EXPECT_EQ(find_non_manifold_vertices(s), c.non_manifold);
    EXPECT_EQ(find_misoriented_edges(s), c.misoriented);
  }
}

TEST(AnalyzerTopologyTest, ComponentsAreSortedLargestFirstInOrderOfDiscovery) {
  // Strips of 1, 5, 5 and 2 triangles, apart from one another, in this order.
  std::vector<Point3> positions;
  std::vector<TriangleIndices> triangles;
  const auto strip = [&](int count, double y) {
    // Taken before the strip's own points are added, so its indices start after those of earlier
    // strips.
    const auto base = static_cast<std::uint32_t>(positions.size());
    for (int i = 0; i < count + 2; ++i) positions.push_back({double(i), y + (i % 2), 0});
    // Triangles i and i + 1 share the edge (i + 1, i + 2) and both run along it the same way, so
    // components must form regardless of winding.
    for (std::uint32_t i = 0; i < std::uint32_t(count); ++i)
      triangles.push_back({base + i, base + i + 1, base + i + 2});
  };
  strip(1, 0);
  strip(5, 10);
  strip(5, 20);
  strip(2, 30);
  const std::vector<Component> components = find_components(built(mesh_of(positions, triangles)));
  EXPECT_EQ(sizes(components), (std::vector<std::size_t>{5, 5, 2, 1}));
  // Triangle 0 is the first strip, so the strips of 5 hold triangles 1 to 5 and 6 to 10; equal
  // sizes keep that order.
  EXPECT_EQ(components[0].front(), 1u) << "the first strip of 5 comes first";
  EXPECT_EQ(components[1].front(), 6u);
  // From one end of a strip each triangle has a single unvisited neighbour, which makes this order
  // unambiguous.
  EXPECT_EQ(components[0], (Component{1, 2, 3, 4, 5})) << "in the order the triangles left the stack";
}

TEST(AnalyzerTopologyTest, RemovedAndCollapsedTrianglesBelongToNoComponent) {
  MeshStructure s = built(testing::tetrahedron());
  remove_triangle(s, 3);
  // Triangle 0 collapsed by an edit: its corner 2 moved onto corner 0's vertex.
  unlink_triangle(s, 0);
  // The corners change only between the unlink and the link, so the links follow the new corners.
  s.triangles[0] = {0, 2, 0};
  link_triangle(s, 0);
  const std::vector<Component> components = find_components(s);
  EXPECT_EQ(components, (std::vector<Component>{{1, 2}}));
  EXPECT_TRUE(find_misoriented_edges(s).empty());

  // This removes triangle 3 a second time and triangle 0 while it is collapsed.
  for (std::uint32_t t = 0; t < 4; ++t) remove_triangle(s, t);
  EXPECT_TRUE(find_components(s).empty());
  EXPECT_TRUE(find_non_manifold_vertices(s).empty());
}

}  // namespace
}  // namespace tessel
