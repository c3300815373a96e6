// The coplanar context and its pair cache, the pre-pass snapping, rebuilt
// region fragments, the face selection of shared planes (which copy of a
// shared face each pair step keeps) and the resolution of whole planes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "boolean_fixtures.h"
#include "cache/operand_cache.h"
#include "coplanar_resolve/coplanar_prepass.h"
#include "coplanar_resolve/region_fragments.h"
#include "coplanar_resolve/resolve_coplanar.h"

namespace tessel {
namespace {

using testing::box_mesh;
using testing::unit_cube_at;

// Follows the coplanar path from two meshes to the fragments that replace their shared faces. A
// context is prepared first, and only where the boxes meet; it then holds the matched plane
// clusters, which the pre-pass uses to snap both operands onto common planes. The later tests take
// the resolution apart into rebuilt triangles, facings and the choice of the surviving copy, then
// run it whole on two identical cubes. The context recognises meshes by address, so the tests keep
// every mesh alive while its context is in use.
BooleanOptions handling(std::uint8_t plane_handling) { return {0, plane_handling}; }

TEST(CoplanarResolveTest, ContextOnlyForOverlappingBoxesAndNotImplicit) {
  const Mesh a = unit_cube_at({0, 0, 0});
  EXPECT_FALSE(prepare_coplanar_context(a, a, handling(kPlaneHandlingImplicit)));
  EXPECT_TRUE(prepare_coplanar_context(a, a, handling(kPlaneHandlingPolygon)));
  EXPECT_TRUE(prepare_coplanar_context(a, a, handling(kPlaneHandlingDefault)));

  // Boxes that only touch still count as overlapping, with a region of zero thickness at z = 1. A
  // gap of 1e-9 is already enough to get no context.
  const std::optional<CoplanarContext> touching = prepare_coplanar_context(a, unit_cube_at({0, 0, 1}), {});
  ASSERT_TRUE(touching);
  EXPECT_EQ(touching->region.min.z, 1);
  EXPECT_EQ(touching->region.max.z, 1);
  EXPECT_FALSE(prepare_coplanar_context(a, unit_cube_at({0, 0, 1 + 1e-9}), {}));
  EXPECT_FALSE(prepare_coplanar_context(a, Mesh{}, {}));

  // The extra vertex belongs to no triangle. Its NaN coordinates must not defeat the box
  // comparison, since any ordered comparison with NaN is false.
  Mesh with_nan = unit_cube_at({0, 0, 0.5});
  with_nan.positions.push_back({std::nan(""), -100, std::nan("")});
  const std::optional<CoplanarContext> c = prepare_coplanar_context(a, with_nan, {});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->region.min.y, 0);
}

TEST(CoplanarResolveTest, PairCacheAnswersTheSameMeshesInTheSameOrder) {
  const Mesh x = box_mesh({0, 0, 0}, {2, 2, 1});
  const Mesh y = box_mesh({0.5, 0.5, 1}, {1.5, 1.5, 2});
  std::optional<CoplanarContext> context = prepare_coplanar_context(x, y, {});
  ASSERT_TRUE(context);
  const std::span<const MatchedCluster> first = find_coplanar_clusters(*context, x, y);
  ASSERT_EQ(first.size(), 1u);
  // An equal data pointer shows that the stored answer came back, not an equal list computed
  // again.
  EXPECT_EQ(find_coplanar_clusters(*context, x, y).data(), first.data());
  const std::span<const MatchedCluster> swapped = find_coplanar_clusters(*context, y, x);
  ASSERT_EQ(swapped.size(), 1u);
  // The order of the meshes is part of the question: x is now the second mesh, so its z = 1 face,
  // triangles 2 and 3, moves to second_triangles.
  EXPECT_EQ(swapped[0].second_triangles, (std::vector<std::uint32_t>{2, 3}));
  // Clusters are kept once per mesh, so asking in both orders leaves two entries, not four.
  EXPECT_EQ(context->mesh_clusters.size(), 2u);

  const Mesh far = box_mesh({0, 0, 0}, {1, 1, 1});
  // The shear x + 0.1 z keeps this box within the other one, so a context exists. Its horizontal
  // faces lie at z = 0.5 and 0.9 and none of its planes meets one of the cube's, so the list of
  // clusters is empty.
  const Mesh tilted = [] {
    Mesh m = box_mesh({0.5, 0.5, 0.5}, {0.9, 0.9, 0.9});
    for (Point3& p : m.positions) p = {p.x + 0.1 * p.z, p.y, p.z};
    return m;
  }();
  std::optional<CoplanarContext> none = prepare_coplanar_context(far, tilted, {});
  ASSERT_TRUE(none);
  EXPECT_TRUE(find_coplanar_clusters(*none, far, tilted).empty());
}

TEST(CoplanarResolveTest, ProjectOntoPlanes) {
  // A plane holds the points with dot(normal, p) + offset = 0, so normal +z with offset -1 means z
  // = 1.
  const std::vector<SnapPlane> one{{{0, 0, 1}, -1}};
  EXPECT_EQ(project_onto_planes({0.3, 0.4, 1.2}, one), (Point3{0.3, 0.4, 1}));
  // Both planes cannot be met at once. The earlier one wins and the point lands on z = 0, not on z
  // = -1e-7.
  const std::vector<SnapPlane> parallel{{{0, 0, 1}, 0}, {{0, 0, 1}, 1e-7}};
  EXPECT_EQ(project_onto_planes({1, 2, 3}, parallel), (Point3{1, 2, 0}));
  // Three independent planes fix the point at (1, 1, 1), so the fourth, x = 5, has no freedom left
  // to use and must not pull the point away.
  const std::vector<SnapPlane> corner{{{1, 0, 0}, -1}, {{0, 1, 0}, -1}, {{0, 0, 1}, -1}, {{1, 0, 0}, -5}};
  EXPECT_EQ(project_onto_planes({0.999, 1.001, 0.9995}, corner), (Point3{1, 1, 1}));
}

TEST(CoplanarResolveTest, PrePassSnapsAFaceResting1e9BelowOntoOnePlane) {
  const Mesh a = unit_cube_at({0, 0, 0});
  const Mesh b = unit_cube_at({0.25, 0.25, 1 - 1e-9});
  std::optional<CoplanarContext> context = prepare_coplanar_context(b, a, {});
  ASSERT_TRUE(context);
  const std::optional<SnappedOperands> copies = prepare_coplanar_operands(*context, b, a);
  ASSERT_TRUE(copies);
  // The pre-pass has filled cached_pairs by now. Reading its front relies on the assertion above,
  // as copies exist only when some plane matched.
  const MatchedCluster& plane = context->cached_pairs->front();
  for (const std::uint32_t t : plane.first_triangles) {
    for (const std::uint32_t v : copies->first->triangles[t]) {
      EXPECT_NEAR(dot(plane.normal, copies->first->positions[v]) + plane.offset, 0, 1e-15);
    }
  }
  for (const std::uint32_t t : plane.second_triangles) {
    for (const std::uint32_t v : copies->second->triangles[t]) {
      EXPECT_NEAR(dot(plane.normal, copies->second->positions[v]) + plane.offset, 0, 1e-15);
    }
  }
  // The cache now names the copies instead of the inputs, so a later lookup with the copies finds
  // these clusters. The context holds plain addresses, and the copies must outlive their use.
  EXPECT_EQ(context->cached_first, copies->first.get());
  EXPECT_EQ(context->cached_second, copies->second.get());
  // The cube's bottom vertices are nowhere near the plane and stay.
  EXPECT_EQ(copies->second->positions[0], a.positions[0]);

  const Mesh c = unit_cube_at({0.5, 0.5, 0.5});
  std::optional<CoplanarContext> none = prepare_coplanar_context(a, c, {});
  ASSERT_TRUE(none);
  // With no common plane there is nothing to snap: no copies are made and the cache stays tied to
  // the original meshes.
  EXPECT_FALSE(prepare_coplanar_operands(*none, a, c));
  EXPECT_EQ(none->cached_first, &a);
}

TEST(CoplanarResolveTest, RebuiltFragmentsFaceTheAskedWay) {
  Mesh mesh;
  mesh.positions = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
  const ClusterFrame frame = build_cluster_frame({0, 0, 1}, {0, 0, 0}, mesh.positions);
  const std::vector<std::uint32_t> ids{0, 1};
  const CoplanarAttributeIndex index = coplanar_attributes_index(mesh, ids, frame, std::nullopt);
  // In local coordinates the whole unit square of the mesh is [-1, 1] x [-1, 1], because the
  // cluster frame has half extent 0.5.
  const std::vector<Loop2> loops{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
  const auto up = rebuild_region_triangles(loops, index, 1);
  const auto down = rebuild_region_triangles(loops, index, -1);
  ASSERT_TRUE(up && down);
  ASSERT_EQ(up->size(), 2u);
  ASSERT_EQ(down->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto& u = (*up)[i].corners;
    const auto& d = (*down)[i].corners;
    EXPECT_GT(cross(u[1].position - u[0].position, u[2].position - u[0].position).z, 0);
    EXPECT_EQ(u[0], d[0]);
    // The downward triangles are the upward ones with corners 1 and 2 exchanged, so corner 0 stays
    // in place and only the winding turns.
    EXPECT_EQ(u[1], d[2]);
    EXPECT_EQ((*up)[i].coplanar_kept, 0);
  }
  ASSERT_TRUE(rebuild_region_triangles({}, index, 1));
  EXPECT_TRUE(rebuild_region_triangles({}, index, 1)->empty());

  std::vector<Point3> points;
  collect_triangle_positions(mesh, ids, points);
  // One point is added per triangle corner, so the two vertices on the shared diagonal appear
  // twice.
  EXPECT_EQ(points, (std::vector<Point3>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
}

TEST(CoplanarResolveTest, FacingOfTrianglesAndLoopReversal) {
  EXPECT_EQ(triangle_orientation({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}), 1);
  EXPECT_EQ(triangle_orientation({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}), -1);
  // A triangle without area has no facing of its own and counts as 1.
  EXPECT_EQ(triangle_orientation({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}), 1);
  const std::vector<Loop2> loops = reverse_loops({{{0, 0}, {1, 0}, {2, 0}}, {{5, 5}}, {{1, 1}, {2, 2}}});
  EXPECT_EQ(loops, (std::vector<Loop2>{{{2, 0}, {1, 0}, {0, 0}}, {{5, 5}}, {{2, 2}, {1, 1}}}));
}

// Which operand's copy of a face both have on a plane survives, by step:
// region 0 is the first operand's, region 1 the second's.
TEST(CoplanarResolveTest, SharedFaceOutcomeOfEachStep) {
  // At most one copy survives in each row, so a shared face is never doubled. Union and intersect
  // keep the first region's copy when the faces look the same way and neither when they are
  // opposed; subtract keeps only the second region's copy, and only when they are opposed.
  const struct {
    const char* step;
    FragmentSource first;
    FragmentSource second;
    bool same_first, same_second, opposite_first, opposite_second;
  } cases[] = {
      {"union", {std::nullopt, 0, 1, 0}, {std::nullopt, 1, 1, 0}, true, false, false, false},
      {"subtract", {std::nullopt, 1, 1, 0}, {std::nullopt, 1, 0, 1}, false, false, false, true},
      {"intersect", {std::nullopt, 0, 1, 0}, {std::nullopt, 1, 1, 0}, true, false, false, false},
  };
  const std::vector<std::uint8_t> sides{0, 1};
  const bool both[] = {true, true};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const std::vector<std::int32_t> same{1, 1}, opposite{1, -1};
    EXPECT_EQ(is_wall_face(sides, same, c.first, 0, both), c.same_first);
    EXPECT_EQ(is_wall_face(sides, same, c.second, 1, both), c.same_second);
    EXPECT_EQ(is_wall_face(sides, opposite, c.first, 0, both), c.opposite_first);
    EXPECT_EQ(is_wall_face(sides, opposite, c.second, 1, both), c.opposite_second);
    EXPECT_FALSE(is_rest_face(sides, 0, both));
  }
  // Two regions of one operand: the earlier owns the overlap.
  const std::vector<std::uint8_t> one_side{0, 0};
  EXPECT_TRUE(is_rest_face(one_side, 0, both));
  EXPECT_FALSE(is_rest_face(one_side, 1, both));
}

// Two coincident unit squares facing the same way, union: B's square comes
// out whole, marked as kept on a coplanar face; nothing of A's.
TEST(CoplanarResolveTest, CoincidentSquaresOfAUnion) {
  const Mesh a = unit_cube_at({0, 0, 0});
  const Mesh b = unit_cube_at({0, 0, 0});
  const OperandCache cache_a = build_operand_cache(a, 0);
  const OperandCache cache_b = build_operand_cache(b, 0);
  const FragmentSource b_source{std::nullopt, 0, 1, 0};
  const FragmentSource a_source{std::nullopt, 1, 1, 0};
  // Each side pairs one mesh with the cache of the other, the one it is clipped against. B comes
  // first here although the context was prepared with A first.
  const ClipSide first{b, cache_a, b_source, 0};
  const ClipSide second{a, cache_b, a_source, 0};
  std::optional<CoplanarContext> context = prepare_coplanar_context(a, b, {});
  ASSERT_TRUE(context);
  const CoplanarResult r = resolve_coplanar(first, second, *context);
  double area = 0;
  for (const Fragment& f : r.fragments) {
    EXPECT_EQ(f.coplanar_kept, 1);
    area +=
        length(cross(f.corners[1].position - f.corners[0].position, f.corners[2].position - f.corners[0].position)) / 2;
  }
  // Six unit faces, each present once; keeping both copies would give 12.
  EXPECT_NEAR(area, 6, 1e-12);
  // All 12 triangles of each cube count as handled, including those of A, which leave no fragment.
  EXPECT_EQ(r.first_handled.size(), 12u);
  EXPECT_EQ(r.second_handled.size(), 12u);
}

}  // namespace
}  // namespace tessel
