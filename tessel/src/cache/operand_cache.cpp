// Building the operand cache: the triangle boxes, the corner list and the
// bounds, then the hierarchy, then its search and ray layouts. The
// per-triangle and per-node passes run on the data-parallel pool; each index
// writes only its own entries, so the cache is the same for any number of
// threads.
#include "cache/operand_cache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "parallel.h"

namespace tessel {
namespace {

// Triangles per task of the per-triangle pass, positions per task of the
// bounds pass.
constexpr std::size_t kCacheTrianglesPerTask = 1024;
constexpr std::size_t kPositionsPerTask = 8192;

double coordinate(Point3 p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// The screening box of a triangle (operand_cache.h) with edges e1, e2,
// normal n and box in an operand of the given size; the tests compare
// squares.
Aabb screening_box(Aabb box, Point3 e1, Point3 e2, Point3 n, double size) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const Aabb whole{{-kInf, -kInf, -kInf}, {kInf, kInf, kInf}};
  const double n_sq = length_sq(n);
  // A coordinate that is not finite leaves n_sq or the box not finite.
  if (!(n_sq > 1e-12 * length_sq(e1) * length_sq(e2)) || !std::isfinite(n_sq)) return whole;
  double least = kInf;
  for (const Point3& d : kRayDirections) {
    const double c = dot(n, d);
    least = std::min(least, c * c);
  }
  if (!(least >= 0.0009 * n_sq)) return whole;
  if (!std::isfinite(box.min.x + box.min.y + box.min.z + box.max.x + box.max.y + box.max.z)) return whole;
  const double extent = std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
  const double margin = 1e-6 * extent + 1e-10 * size;
  if (!std::isfinite(margin)) return whole;
  box.min = box.min - Point3{margin, margin, margin};
  box.max = box.max + Point3{margin, margin, margin};
  return box;
}

// The nearest floats at most and at least v: a bound beyond the float range
// becomes the largest float or infinity, on its safe side (a double out of
// the float range does not convert).
float float_below(double v) {
  constexpr float top = std::numeric_limits<float>::max();
  if (v >= top) return top;
  if (v < -top) return -std::numeric_limits<float>::infinity();
  const auto f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}
float float_above(double v) {
  constexpr float top = std::numeric_limits<float>::max();
  if (v <= -top) return -top;
  if (v > top) return std::numeric_limits<float>::infinity();
  const auto f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// The size by which screening boxes are widened: the bounds' diagonal plus
// their largest coordinate.
double operand_size(const Aabb& bounds) {
  if (bounds.is_empty()) return 0;
  const double largest = std::max({std::fabs(bounds.min.x), std::fabs(bounds.min.y), std::fabs(bounds.min.z),
                                   std::fabs(bounds.max.x), std::fabs(bounds.max.y), std::fabs(bounds.max.z)});
  return length(bounds.max - bounds.min) + largest;
}

// The search layout of the hierarchy: node k of the hierarchy is search
// node k; the items follow the nodes in pre-order.
void lay_out_for_search(OperandCache& cache) {
  const Bvh& bvh = cache.bvh;
  const std::size_t nodes = bvh.nodes.size();
  cache.search_nodes.resize(nodes);
  std::uint32_t first = 0;
  for (std::size_t k = 0; k < nodes; ++k) {
    const BvhNode& node = bvh.nodes[k];
    SearchNode& out = cache.search_nodes[k];
    out.bounds = node.bounds;
    if (node.left) out.left = *node.left;
    if (node.right) out.right = *node.right;
    out.first = first;
    out.count = static_cast<std::uint32_t>(node.items.size());
    first += out.count;
  }
  cache.item_triangles.resize(first);
  cache.item_boxes.resize(first);
  cache.item_ray_pairs.assign((first + 1) / 2, RayTrianglePair{});
  const double size = operand_size(cache.triangle_bounds);
  parallel_for_indexed(nodes, [&](std::size_t k) {
    const SearchNode& out = cache.search_nodes[k];
    const std::vector<std::uint32_t>& items = bvh.nodes[k].items;
    for (std::uint32_t i = 0; i < out.count; ++i) {
      const std::uint32_t t = items[i];
      const Triangle tri = cache.triangle(t);
      const Point3 e1 = tri.b - tri.a, e2 = tri.c - tri.a;
      const Point3 n = cross(e1, e2);
      const double n_sq = length_sq(n);
      cache.item_triangles[out.first + i] = t;
      cache.item_boxes[out.first + i] = bvh.boxes[t];
      // A pair's two lanes are written by the tasks of the nodes holding
      // them, each its own doubles.
      const std::uint32_t item = out.first + i;
      RayTrianglePair& pair = cache.item_ray_pairs[item / 2];
      const std::uint32_t lane = item % 2;
      const Aabb screen = screening_box(bvh.boxes[t], e1, e2, n, size);
      for (int axis = 0; axis < 3; ++axis) {
        pair.low[axis][lane] = float_below(coordinate(screen.min, axis));
        pair.high[axis][lane] = float_above(coordinate(screen.max, axis));
        pair.p0[axis][lane] = coordinate(tri.a, axis);
        pair.e1[axis][lane] = coordinate(e1, axis);
        pair.e2[axis][lane] = coordinate(e2, axis);
      }
      pair.inverse_normal_length[lane] = n_sq > 0 ? 1 / std::sqrt(n_sq) : 0;
    }
  });
}

// The ray layout: the inner search nodes, numbered in pre-order.
void lay_out_for_rays(OperandCache& cache) {
  const std::vector<SearchNode>& nodes = cache.search_nodes;
  std::vector<std::uint32_t> ray_index(nodes.size(), RayChild::kInner);
  std::uint32_t inner = 0;
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    if (nodes[k].left != SearchNode::kNone) ray_index[k] = inner++;
  }
  cache.ray_nodes.resize(inner);
  parallel_for_indexed(nodes.size(), [&](std::size_t k) {
    if (ray_index[k] == RayChild::kInner) return;
    RayNode& out = cache.ray_nodes[ray_index[k]];
    const std::array<std::uint32_t, 2> children{nodes[k].left, nodes[k].right};
    for (std::size_t c = 0; c < 2; ++c) {
      // Every inner node of the hierarchy has two children; a missing one
      // would stay an empty leaf with empty bounds, which no ray meets.
      if (children[c] == SearchNode::kNone) {
        const Aabb empty;
        for (int axis = 0; axis < 3; ++axis) {
          out.low[axis][c] = coordinate(empty.min, axis);
          out.high[axis][c] = coordinate(empty.max, axis);
        }
        out.children[c] = {0, 0};
        continue;
      }
      const SearchNode& child = nodes[children[c]];
      for (int axis = 0; axis < 3; ++axis) {
        out.low[axis][c] = coordinate(child.bounds.min, axis);
        out.high[axis][c] = coordinate(child.bounds.max, axis);
      }
      out.children[c] = child.left != SearchNode::kNone ? RayChild{ray_index[children[c]], RayChild::kInner}
                                                         : RayChild{child.first, child.count};
    }
  });
}

// Whether every edge u -> v of a triangle (u != v) is matched by as many
// edges v -> u. The edges are bucketed by their lower vertex (a counting
// sort) and each bucket, a handful of entries, sorted by the higher vertex
// and direction.
bool edges_pair_up(const Mesh& mesh) {
  const std::size_t n = mesh.positions.size();
  if (n >= (std::size_t{1} << 31)) return false;  // the higher vertex and a direction bit fill 32 bits
  // bound[i + 1] counts, then ends, then (once the entries are placed)
  // begins bucket i: bucket i is [bound[i + 1], bound[i + 2]).
  std::vector<std::uint32_t> bound(n + 2, 0);
  for (const TriangleIndices& t : mesh.triangles) {
    bound[std::min(t[0], t[1]) + 2] += t[0] != t[1] ? 1 : 0;
    bound[std::min(t[1], t[2]) + 2] += t[1] != t[2] ? 1 : 0;
    bound[std::min(t[2], t[0]) + 2] += t[2] != t[0] ? 1 : 0;
  }
  for (std::size_t i = 2; i < n + 2; ++i) bound[i] += bound[i - 1];
  std::vector<std::uint32_t> entries(bound[n + 1]);
  for (const TriangleIndices& t : mesh.triangles) {
    for (int e = 0; e < 3; ++e) {
      const std::uint32_t u = t[e], v = t[e == 2 ? 0 : e + 1];
      if (u == v) continue;
      entries[--bound[std::min(u, v) + 2]] = std::max(u, v) << 1 | (u < v ? 0 : 1);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t* const first = entries.data() + bound[i + 1];
    std::uint32_t* const last = entries.data() + bound[i + 2];
    // An empty bucket is skipped before any pointer arithmetic: with no edges at all the list has no storage.
    if (first == last) continue;
    for (std::uint32_t* a = first + 1; a < last; ++a) {
      const std::uint32_t moving = *a;
      std::uint32_t* b = a;
      for (; b > first && b[-1] > moving; --b) *b = b[-1];
      *b = moving;
    }
    // Per higher vertex the edges up come before those down: as many of each.
    for (const std::uint32_t* run = first; run != last;) {
      const std::uint32_t up = *run & ~std::uint32_t{1};
      const std::uint32_t* up_end = run;
      while (up_end != last && *up_end == up) ++up_end;
      const std::uint32_t* down_end = up_end;
      while (down_end != last && *down_end == (up | 1)) ++down_end;
      if (up_end - run != down_end - up_end) return false;
      run = down_end;
    }
  }
  return true;
}

}  // namespace

OperandCache build_operand_cache(const Mesh& mesh, std::uint8_t inside_test_mode) {
  OperandCache cache;
  cache.inside_test_mode = inside_test_mode;
  const std::size_t count = mesh.triangles.size();
  std::vector<Aabb> boxes(count);
  cache.corners.resize(9 * count);
  // Each task also unites its own non-empty boxes; uniting those partial
  // bounds in task order gives the bounds of uniting every box in order,
  // since a minimum or maximum keeps the value it met first on a tie.
  const std::size_t tasks = (count + kCacheTrianglesPerTask - 1) / kCacheTrianglesPerTask;
  std::vector<std::uint8_t> task_finite(tasks, 1);
  const std::vector<Aabb> task_bounds = parallel_map_indexed(tasks, [&](std::size_t task) {
    Aabb bounds;
    bool finite = true;
    const std::size_t end = std::min(count, (task + 1) * kCacheTrianglesPerTask);
    for (std::size_t t = task * kCacheTrianglesPerTask; t < end; ++t) {
      const TriangleIndices& tri = mesh.triangles[t];
      const Point3 p0 = mesh.positions[tri[0]], p1 = mesh.positions[tri[1]], p2 = mesh.positions[tri[2]];
      Aabb& box = boxes[t];
      box.include(p0);
      box.include(p1);
      box.include(p2);
      if (!box.is_empty()) bounds.unite(box);
      double* c = &cache.corners[9 * t];
      c[0] = p0.x, c[1] = p0.y, c[2] = p0.z, c[3] = p1.x, c[4] = p1.y, c[5] = p1.z, c[6] = p2.x, c[7] = p2.y,
      c[8] = p2.z;
      finite &= std::isfinite(c[0] + c[1] + c[2] + c[3] + c[4] + c[5] + c[6] + c[7] + c[8]);
    }
    task_finite[task] = finite ? 1 : 0;
    return bounds;
  });
  for (const Aabb& bounds : task_bounds) cache.triangle_bounds.unite(bounds);
  cache.closed = std::all_of(task_finite.begin(), task_finite.end(), [](std::uint8_t f) { return f != 0; }) &&
                 edges_pair_up(mesh);
  const std::size_t positions = mesh.positions.size();
  const std::vector<Aabb> position_bounds =
      parallel_map_indexed((positions + kPositionsPerTask - 1) / kPositionsPerTask, [&](std::size_t task) {
        Aabb bounds;
        const std::size_t end = std::min(positions, (task + 1) * kPositionsPerTask);
        for (std::size_t i = task * kPositionsPerTask; i < end; ++i) bounds.include(mesh.positions[i]);
        return bounds;
      });
  for (const Aabb& bounds : position_bounds) cache.position_bounds.unite(bounds);
  cache.bvh = build_bvh(std::move(boxes));
  lay_out_for_search(cache);
  lay_out_for_rays(cache);
  if (!cache.triangle_bounds.is_empty()) {
    cache.tolerance = 1e-9 * length(cache.triangle_bounds.max - cache.triangle_bounds.min);
  }
  return cache;
}

void query_triangles(const OperandCache& cache, const Aabb& box, std::vector<std::uint32_t>& out) {
  if (cache.search_nodes.empty()) return;
  // Depth first, right child pushed before left; the depth of the hierarchy
  // is bounded, and so is the stack.
  std::array<std::uint32_t, 2 * kBvhMaxDepth + 4> stack;
  std::size_t top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const SearchNode& node = cache.search_nodes[stack[--top]];
    if (!boxes_overlap(box, node.bounds)) continue;
    for (std::uint32_t i = node.first; i < node.first + node.count; ++i) {
      if (boxes_overlap(box, cache.item_boxes[i])) out.push_back(cache.item_triangles[i]);
    }
    if (node.right != SearchNode::kNone) stack[top++] = node.right;
    if (node.left != SearchNode::kNone) stack[top++] = node.left;
  }
}

}  // namespace tessel
