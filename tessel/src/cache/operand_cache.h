// The operand cache: one operand of a boolean pair step prepared for having
// the other operand clipped against it. It holds the bounding-volume
// hierarchy over the triangle boxes, flat corner and ray lists for the
// contact and ray tests, the bounds, the point-in-solid test and the
// representative planes, one plane per triangle shared by all nearly
// coplanar triangles facing the same way (the largest one's plane), so that
// such a group cuts along exactly one plane.
//
// After building nothing changes except the representative planes, built on
// first request under a one-time initialisation: concurrent callers wait for
// the first one, later ones read without locking. A cache is otherwise only
// read, and may be shared between the threads of a parallel clip.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "bvh/bvh.h"
#include "bvh/ray_walk.h"  // RayCrossings
#include "predicates/triangle.h"
#include "tessel/mesh.h"

namespace tessel {

struct RepresentativePlanesCell {
  std::once_flag once;
  std::vector<std::optional<Plane>> planes;
};

// A node of the hierarchy laid out for the searches that clipping runs for
// every fragment and every test point: the same nodes in the same pre-order,
// each with its run of items in the item lists below. A node fills one
// cache line exactly, so that each node visited costs one line.
struct alignas(64) SearchNode {
  static constexpr std::uint32_t kNone = 0xffffffff;
  Aabb bounds;
  std::uint32_t left = kNone;
  std::uint32_t right = kNone;
  std::uint32_t first = 0;  // the node's items are first .. first + count - 1
  std::uint32_t count = 0;
};
static_assert(sizeof(SearchNode) == 64);

// A child of a ray node: a further ray node, or a leaf given by its run of
// items in the item lists below.
struct RayChild {
  static constexpr std::uint32_t kInner = 0xffffffff;
  std::uint32_t index = 0;       // the ray node, or the leaf's first item
  std::uint32_t count = kInner;  // the leaf's item count; kInner for a ray node
};

// An inner node of the hierarchy laid out for the ray walk of the
// point-in-solid test: it holds both children's bounds, so that the walk
// never reads a child the ray misses, coordinate by coordinate with the two
// children side by side (low[axis][child], high[axis][child]), so that the
// walk tests both at once. Two cache lines exactly.
struct alignas(64) RayNode {
  double low[3][2];
  double high[3][2];
  std::array<RayChild, 2> children;
  Aabb bounds(std::size_t child) const {
    return {{low[0][child], low[1][child], low[2][child]}, {high[0][child], high[1][child], high[2][child]}};
  }
};
static_assert(sizeof(RayNode) == 128);

// Two consecutive items as the ray test reads them, item 2k in lane 0 and
// item 2k + 1 in lane 1, so that the test runs on both at once: per
// triangle its screening box (below), P0, P1 - P0, P2 - P0 by coordinate
// and 1 / |(P1 - P0) x (P2 - P0)| (0 when that length squared is not above
// 0). A lane past the last item is zero, which no ray crosses.
//
// The screening box is the triangle's box widened by 1e-6 of its largest
// extent and 1e-10 of the operand's size (its bounds' diagonal plus their
// largest coordinate) and rounded outwards to single precision, or the
// whole space for a triangle with a coordinate
// that is not finite, a sliver (|n| at most 1e-6 |P1 - P0| |P2 - P0|) or a
// normal within a cosine of 0.03 of square to one of the ray directions. A
// ray that misses the box does not cross the triangle: the other triangles
// meet every ray at a cosine of 0.03 or more, where the ray test's rounding
// moves a crossing by far less than the widening, and the rounding of the
// box test is smaller again.
struct alignas(16) RayTrianglePair {
  float low[3][2];
  float high[3][2];
  double p0[3][2];
  double e1[3][2];
  double e2[3][2];
  double inverse_normal_length[2];
};

struct OperandCache {
  Bvh bvh;  // item i is triangle i's box
  std::vector<double> corners;  // nine per triangle: x, y, z of P0, P1, P2
  // The hierarchy's nodes, and per item in leaf order (the nodes' items in
  // pre-order) its triangle index, box and ray record (item i in lane i % 2
  // of pair i / 2), so that a search reads one node's items in one place.
  std::vector<SearchNode> search_nodes;
  std::vector<std::uint32_t> item_triangles;
  std::vector<Aabb> item_boxes;
  std::vector<RayTrianglePair> item_ray_pairs;
  // The inner search nodes in pre-order, the root's first when it is one.
  std::vector<RayNode> ray_nodes;
  Aabb position_bounds;  // every position, used or not
  Aabb triangle_bounds;  // the non-empty triangle boxes
  double tolerance = 0;  // 1e-9 x triangle_bounds' diagonal, 0 when empty
  std::unique_ptr<RepresentativePlanesCell> representative_planes = std::make_unique<RepresentativePlanesCell>();
  // 0: even-odd crossing rule; any other value: nonzero winding.
  std::uint8_t inside_test_mode = 0;
  // Every corner finite and every edge u -> v of a triangle (u != v)
  // matched by as many edges v -> u: a closed oriented surface by its
  // indices, whose crossing count's parity and winding are the same along
  // every ray from a point off the surface (point_inside).
  bool closed = false;

  std::size_t triangle_count() const { return corners.size() / 9; }
  Triangle triangle(std::uint32_t t) const {
    const double* c = &corners[std::size_t{9} * t];
    return {{c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], c[8]}};
  }
};

// The mesh must have been checked: every triangle index below the position
// count. The cache copies what it needs and does not keep the mesh.
OperandCache build_operand_cache(const Mesh& mesh, std::uint8_t inside_test_mode);

// Appends the triangles whose boxes overlap the box (closed, no margin), in
// the order of query_bvh from the root: depth first, a node's own items,
// then its left subtree, then its right subtree.
void query_triangles(const OperandCache& cache, const Aabb& box, std::vector<std::uint32_t>& out);

// The working record of the representative planes.
struct PlaneCandidate {
  std::uint64_t triangle = 0;
  double area = 0;  // |n| / 2
  Plane plane;
};

// The candidates of triangles [begin, end) in ascending order, leaving out
// the triangles without a plane.
std::vector<PlaneCandidate> collect_triangle_planes(const OperandCache& cache, std::uint32_t begin, std::uint32_t end);

// Built at the first call, from any thread; one entry per triangle, absent
// for a degenerate one.
const std::vector<std::optional<Plane>>& get_representative_planes(const OperandCache& cache);
std::vector<std::optional<Plane>> build_representative_planes(const OperandCache& cache);

// The nine fixed directions of the point-in-solid test, in the order tried.
extern const std::array<Point3, 9> kRayDirections;

// The crossings of the half-line origin + t x direction (t > 0) with every
// triangle of the operand, or none when the ray is ambiguous: it grazes a
// face it hits (|cos| < 0.02) or hits one within 1e-4 (barycentric) of an
// edge or corner. The same answer as the hierarchy's ray walk from the root
// with an infinite cut-off, which visits the same nodes.
std::optional<RayCrossings> cast_inside_ray(const OperandCache& cache, Point3 origin, Point3 direction);

// Whether the point lies inside the operand's solid, by a vote of the
// unambiguous rays; always answers.
bool point_inside(const OperandCache& cache, Point3 point);

}  // namespace tessel
