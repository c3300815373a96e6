// The geometric predicates: planes, degeneracy, point-in-triangle, segment
// and triangle contact, and corner interpolation.
#include <gtest/gtest.h>

#include "predicates/contact.h"
#include "predicates/corner.h"
#include "predicates/triangle.h"

namespace tessel {
namespace {

// Checks the geometric predicates from single planes up to triangle pairs, mostly against this
// right triangle in the plane z = 0, whose longest edge is sqrt 2. Many rows sit just inside or
// just outside a limit, so they pin the tolerances as well as the geometry. Triangle contact is
// run in both argument orders and, where a plane exists, through the overload that takes prepared
// planes. The last test covers blending two corners and their optional attributes.
const Triangle kUnit{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

Triangle shifted(const Triangle& t, Point3 by) { return {t.a + by, t.b + by, t.c + by}; }

TEST(PredicatesTest, PlanesAndDegeneracy) {
  struct Case {
    const char* name;
    Triangle t;
    bool degenerate;
    bool has_plane;
  };
  // The two slivers have a longest edge of 1 and cross products of length 1.5e-7 and 0.9e-7. Only
  // the first keeps a plane, though both count as degenerate.
  const Case cases[] = {
      {"regular", kUnit, false, true},
      {"three equal corners", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, true, false},
      {"collinear corners", {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}, true, false},
      // Area 7.5e-8 x L^2: between the plane's limit and the degeneracy limit.
      {"sliver", {{0, 0, 0}, {1, 0, 0}, {0.5, 1.5e-7, 0}}, true, true},
      {"thinner sliver", {{0, 0, 0}, {1, 0, 0}, {0.5, 0.9e-7, 0}}, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_degenerate_triangle(c.t.a, c.t.b, c.t.c), c.degenerate) << c.name;
    EXPECT_EQ(triangle_plane(c.t).has_value(), c.has_plane) << c.name;
    EXPECT_EQ(planed_triangle(c.t).has_value(), c.has_plane) << c.name;
    // This builder is stricter than planed_triangle: it refuses every degenerate triangle,
    // including the sliver that still has a plane.
    EXPECT_EQ(proper_planed_triangle(c.t).has_value(), !c.degenerate) << c.name;
  }
  const auto plane = triangle_plane({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
  ASSERT_TRUE(plane);
  EXPECT_EQ(plane->normal, (Point3{0, 0, 1}));
  // The plane satisfies normal . p + d = 0, so z = 1 with an upward normal gives d = -1. The point
  // at z = 3 then has the signed distance 3 - 1 = 2.
  EXPECT_EQ(plane->d, -1);
  EXPECT_EQ(plane->distance({5, 5, 3}), 2);
}

TEST(PredicatesTest, PlanedTrianglesCarryTheExactPlaneAndLongestEdge) {
  // Corners off the axes, where a plane computed another way would differ
  // in the last bits.
  const Triangle cases[] = {
      {{0.1, 0.2, 0.3}, {1.7, -0.4, 0.9}, {-0.3, 1.1, 2.3}},
      {{1e3, 1e3 + 0.1, -7}, {1e3 + 0.3, 1e3, -7.2}, {1e3 + 0.05, 1e3 + 0.4, -6.9}},
      {{-2.5e-4, 3e-4, 1e-4}, {4e-4, -1e-4, 2e-4}, {1e-4, 5e-4, -3e-4}},
  };
  for (const Triangle& t : cases) {
    const auto expected = triangle_plane(t);
    ASSERT_TRUE(expected);
    // Both builders must match triangle_plane bit for bit, so the comparisons below use no
    // tolerance. A caller can then swap a prepared triangle for a plain one without moving a
    // borderline result.
    for (const auto& planed : {planed_triangle(t), proper_planed_triangle(t)}) {
      ASSERT_TRUE(planed);
      EXPECT_EQ(planed->plane.normal, expected->normal);
      EXPECT_EQ(planed->plane.d, expected->d);
      EXPECT_EQ(planed->longest, longest_edge(t));
    }
  }
}

TEST(PredicatesTest, PointInTriangle2dAcceptsBothWindingsAndTheBand) {
  const Triangle2 ccw{{0, 0}, {4, 0}, {0, 4}};
  const Triangle2 cw{{0, 0}, {0, 4}, {4, 0}};
  // band = 2 x 1e-7 x L x L with L = 4 sqrt 2: 6.4e-6, so 1.6e-6 beside the
  // middle of the edge of length 4.
  struct Case {
    Point2 p;
    bool inside;
  };
  // At (2, -1.5e-6) the cross product with the edge of length 4 is 6e-6, inside the band of
  // 6.4e-6, and at -1.7e-6 it is 6.8e-6, outside. The point (4.00001, 0) misses the slanted edge
  // by a cross product of 4e-5.
  const Case cases[] = {{{1, 1}, true},           {{2, 0}, true},       {{0, 0}, true},    {{2, 2}, true},
                        {{2, -1.5e-6}, true},     {{2, -1.7e-6}, false}, {{5, 5}, false},  {{-1, 2}, false},
                        {{4.00001, 0}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(point_in_triangle_2d(c.p, ccw), c.inside) << c.p.x << ", " << c.p.y;
    EXPECT_EQ(point_in_triangle_2d(c.p, cw), c.inside) << c.p.x << ", " << c.p.y;
  }
}

TEST(PredicatesTest, DominantAxisTiesGoToTheLaterAxis) {
  EXPECT_EQ(dominant_axis({1, 0.5, 0.5}), DroppedAxis::X);
  EXPECT_EQ(dominant_axis({1, 1, 0}), DroppedAxis::Y);
  EXPECT_EQ(dominant_axis({1, 0, 1}), DroppedAxis::Z);
  // Magnitudes are compared, not signed values: |-2| beats 1.
  EXPECT_EQ(dominant_axis({0, -2, 1}), DroppedAxis::Y);
  EXPECT_EQ(project(Point3{1, 2, 3}, DroppedAxis::X), (Point2{2, 3}));
  // Dropping Y keeps the order (x, z), which mirrors the winding seen along that axis. The 2D
  // point test has to accept both windings for this to do no harm.
  EXPECT_EQ(project(Point3{1, 2, 3}, DroppedAxis::Y), (Point2{1, 3}));
}

TEST(PredicatesTest, PointInTriangle3dChecksThePlaneDistanceInclusively) {
  // A point exactly at the tolerance is accepted, and the next line goes just past it.
  EXPECT_TRUE(point_in_triangle_3d({0.25, 0.25, 0.25}, kUnit, 0.25));
  EXPECT_FALSE(point_in_triangle_3d({0.25, 0.25, 0.2500001}, kUnit, 0.25));
  EXPECT_TRUE(point_in_triangle_3d({0.5, 0, 0}, kUnit, 1e-9));
  EXPECT_TRUE(point_in_triangle_3d({1, 0, 0}, kUnit));
  EXPECT_FALSE(point_in_triangle_3d({0.5, 0.5, 1e-6}, kUnit));  // beyond the default 1e-7 x sqrt 2
  // The tolerance of 1 applies to the distance from the plane and does not widen the edges: 0.8 +
  // 0.8 lies well beyond the slanted edge x + y = 1.
  EXPECT_FALSE(point_in_triangle_3d({0.8, 0.8, 0}, kUnit, 1));
  // A triangle without a plane contains nothing, not even the point where its corners lie.
  EXPECT_FALSE(point_in_triangle_3d({1, 1, 1}, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 1));
}

TEST(PredicatesTest, SegmentContact2d) {
  struct Case {
    const char* name;
    Point2 p0, p1, q0, q1;
    double tol;
    bool touch;
  };
  // The collinear rows report contact when an end of one segment lies strictly within the other,
  // as 1 does between 0 and 2. Segments that share only ends do not touch, and this includes two
  // identical ones. The short rows have zero length and act as points: 1e-9 from a segment is
  // within the tolerance of 1e-8, 1e-7 is not, and (3, 0) is on the line but past the end at 2.
  const Case cases[] = {
      {"crossing", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1e-9, true},
      {"apart", {0, 0}, {1, 0}, {0, 1}, {1, 2}, 1e-9, false},
      {"end on interior", {0, 0}, {2, 0}, {1, 0}, {1, 1}, 1e-9, true},
      {"parallel lines", {0, 0}, {2, 0}, {0, 1}, {2, 1}, 1e-9, false},
      {"collinear overlap", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 1e-9, true},
      {"collinear contained", {0, 0}, {4, 0}, {1, 0}, {2, 0}, 1e-9, true},
      {"collinear end to end", {0, 0}, {1, 0}, {1, 0}, {2, 0}, 1e-9, false},
      {"collinear identical", {0, 0}, {1, 0}, {0, 0}, {1, 0}, 1e-9, false},
      {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 1e-9, false},
      {"short near a segment", {1, 1e-9}, {1, 1e-9}, {0, 0}, {2, 0}, 1e-8, true},
      {"short off a segment", {1, 1e-7}, {1, 1e-7}, {0, 0}, {2, 0}, 1e-8, false},
      {"short past the end", {3, 0}, {3, 0}, {0, 0}, {2, 0}, 1e-8, false},
      {"segment by a short one", {0, 0}, {2, 0}, {1, 1e-9}, {1, 1e-9}, 1e-8, true},
      {"both short within", {0, 0}, {0, 0}, {5e-9, 0}, {5e-9, 0}, 1e-8, true},
      {"both short apart", {0, 0}, {0, 0}, {5e-8, 0}, {5e-8, 0}, 1e-8, false},
  };
  for (const Case& c : cases) EXPECT_EQ(segments_touch_2d(c.p0, c.p1, c.q0, c.q1, c.tol), c.touch) << c.name;
}

TEST(PredicatesTest, SegmentAgainstTriangle) {
  struct Case {
    const char* name;
    Point3 p, q;
    bool touch;
  };
  // The segment stopping short would reach the plane only beyond its end at z = 0.5, whereas
  // ending at z = 0 counts as contact. A segment lying in the plane gives no single crossing point
  // and is decided by its position within the plane.
  const Case cases[] = {
      {"piercing", {0.25, 0.25, -1}, {0.25, 0.25, 1}, true},
      {"passing beside", {2, 2, -1}, {2, 2, 1}, false},
      {"stopping short", {0.25, 0.25, 1}, {0.25, 0.25, 0.5}, false},
      {"ending on the face", {0.25, 0.25, 1}, {0.25, 0.25, 0}, true},
      {"in the plane across an edge", {-1, 0.5, 0}, {1, 0.5, 0}, true},
      {"in the plane outside", {-1, 2, 0}, {1, 3, 0}, false},
      {"parallel above", {-1, 0.5, 0.01}, {1, 0.5, 0.01}, false},
      {"a point on the face", {0.2, 0.2, 0}, {0.2, 0.2, 0}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(segment_touches_triangle(c.p, c.q, kUnit, 1e-9), c.touch) << c.name;
}

TEST(PredicatesTest, CoplanarOverlapFindsCrossingEdgesWithoutInnerCorners) {
  // Two triangles of a six-pointed star: no corner lies in the other.
  const Triangle2 up{{0, 0}, {6, 0}, {3, 5}};
  // Its edge at y = 3.5 crosses the left edge of the other triangle at x = 2.1, so the overlap has
  // to come from the edge tests. The two triangles also wind in opposite directions.
  const Triangle2 down{{0, 3.5}, {6, 3.5}, {3, -1.5}};
  EXPECT_TRUE(coplanar_triangles_overlap(up, down, 1e-9));
  const Triangle2 far{{10, 10}, {11, 10}, {10, 11}};
  EXPECT_FALSE(coplanar_triangles_overlap(up, far, 1e-9));
}

TEST(PredicatesTest, TriangleContactCases) {
  // This is 1e-7 times the longest edge of the unit triangle, so the parallel rows can be placed
  // at half and at five times that height.
  const double tol = 1e-7 * std::sqrt(2.0);
  struct Case {
    const char* name;
    Triangle other;
    TriangleContact contact;
  };
  // Folded flat counts as a coplanar overlap although the triangles share only an edge. In the
  // touching-boxes row the boxes meet at (1, 1), but that corner is beyond the slanted edge, so
  // box contact alone must not decide. The three equal corners lie on the unit face and still give
  // Disjoint, because they span no triangle.
  const Case cases[] = {
      {"shared edge at an angle", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, TriangleContact::Intersecting},
      {"shared corner at an angle", {{0, 0, 0}, {-1, -1, 1}, {-1, 0, 1}}, TriangleContact::Intersecting},
      {"piercing", {{0.25, 0.25, -1}, {0.25, 0.25, 1}, {2, 2, 0}}, TriangleContact::Intersecting},
      {"folded flat", {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}}, TriangleContact::CoplanarOverlap},
      {"inside, coplanar", {{0.1, 0.1, 0}, {0.3, 0.1, 0}, {0.1, 0.3, 0}}, TriangleContact::CoplanarOverlap},
      {"coplanar, boxes touching", {{1, 1, 0}, {2, 1, 0}, {1, 2, 0}}, TriangleContact::Disjoint},
      {"coplanar, far apart", shifted(kUnit, {5, 5, 0}), TriangleContact::Disjoint},
      {"parallel within tol", shifted({{0.1, 0.1, 0}, {0.3, 0.1, 0}, {0.1, 0.3, 0}}, {0, 0, 0.5 * tol}),
       TriangleContact::CoplanarOverlap},
      // Beyond tol but within the nearly-coplanar ctol: the pair test rejects it.
      {"parallel beyond tol", shifted(kUnit, {0, 0, 5 * tol}), TriangleContact::Disjoint},
      {"above, at an angle", {{0, 0, 1}, {1, 0, 2}, {0, 1, 2}}, TriangleContact::Disjoint},
      {"three equal corners", {{0.2, 0.2, 0}, {0.2, 0.2, 0}, {0.2, 0.2, 0}}, TriangleContact::Disjoint},
  };
  const PlanedTriangle unit = *planed_triangle(kUnit);
  for (const Case& c : cases) {
    EXPECT_EQ(triangles_intersect(kUnit, c.other), c.contact) << c.name;
    // Contact must not depend on which triangle comes first.
    EXPECT_EQ(triangles_intersect(c.other, kUnit), c.contact) << c.name << " (swapped)";
    // The row with three equal corners has no plane, so only the plain overload is checked for it.
    if (const auto other = planed_triangle(c.other)) {
      EXPECT_EQ(triangles_intersect(unit, *other), c.contact) << c.name << " (planed)";
      EXPECT_EQ(triangles_intersect(*other, unit), c.contact) << c.name << " (planed, swapped)";
    }
  }
}

TEST(PredicatesTest, PairTestRefusesTrianglesDegenerateUnderItsTolerance) {
  const Triangle small{{0.1, 0.1, 0}, {0.1001, 0.1, 0}, {0.1, 0.1001, 0}};
  EXPECT_TRUE(triangle_pair_intersects(kUnit, small, 1e-9));
  // The small triangle lies inside the unit one, but its legs are 1e-4 long. That is ample at 1e-9
  // and too little at 1e-3, so the same pair is refused.
  EXPECT_FALSE(triangle_pair_intersects(kUnit, small, 1e-3));
}

TEST(PredicatesTest, CornerInterpolation) {
  const Corner bare{std::nullopt, {0, 0, 0}};
  const Corner up{CornerAttributes{Point3{0, 0, 1}, Uv{0.f, 0.f}, 3}, {2, 4, 6}};
  const Corner down{CornerAttributes{Point3{0, 0, -1}, Uv{1.f, 0.1f}, 5}, {4, 4, 4}};

  EXPECT_EQ(interpolate_corner(up, down, 0).position, up.position);
  // The parameter is not clamped to 0..1: at 1.5 the x value is 2 + 1.5 x 2 = 5, and z is 6 - 1.5
  // x 2 = 3.
  EXPECT_EQ(interpolate_corner(up, down, 1.5).position, (Point3{5, 4, 3}));

  const Corner mid = interpolate_corner(up, down, 0.5);
  ASSERT_TRUE(mid.attributes);
  // Opposite normals cancel halfway. The zero vector must come back as it is, since dividing it by
  // its length would give NaN.
  EXPECT_EQ(mid.attributes->normal, (Point3{0, 0, 0}));
  EXPECT_EQ(mid.attributes->uv, (Uv{0.5f, static_cast<float>(0.5 * static_cast<double>(0.1f))}));
  // The material is an index and cannot be blended, so the first corner's value is taken.
  EXPECT_EQ(mid.attributes->material, 3u);

  const Corner tilted{CornerAttributes{Point3{1, 0, 0}, std::nullopt, 7}, {0, 0, 0}};
  const Corner half = interpolate_corner(tilted, up, 0.5);
  // The halfway normal is (0.5, 0, 0.5) with length sqrt 0.5, and scaling it to unit length gives
  // x = 0.5 / sqrt 0.5 = sqrt 0.5.
  EXPECT_NEAR(half.attributes->normal->x, std::sqrt(0.5), 1e-15);
  EXPECT_EQ(half.attributes->uv, up.attributes->uv);  // only one has texture coordinates
  EXPECT_EQ(half.attributes->material, 7u);

  // When only one corner has attributes they pass through unblended, whichever side they come
  // from.
  EXPECT_EQ(interpolate_corner(bare, down, 0.25).attributes, down.attributes);
  EXPECT_EQ(interpolate_corner(up, bare, 0.25).attributes, up.attributes);
  EXPECT_FALSE(interpolate_corner(bare, bare, 0.25).attributes);
}

}  // namespace
}  // namespace tessel
