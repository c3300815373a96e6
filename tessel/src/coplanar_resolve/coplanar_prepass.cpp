// Snapping of both operands' coplanar vertices onto the shared planes.
#include "coplanar_resolve/coplanar_prepass.h"

#include <cmath>

#include "bvh/bvh.h"
#include "predicates/triangle.h"

namespace tessel {
namespace {

// Moves vertices of both operands onto the planes they share, working on copies.
// prepare_coplanar_operands takes the shared planes from the context, derives one plane tolerance
// from the longest edge involved, and runs snap_copy on each clone, where project_onto_planes does
// the moving. It then keys the context's cache to the clones, so a later lookup with them finds
// the same pairs without clustering again. The triangle numbers in those pairs are used on
// originals and clones alike.
double box_diagonal(const Mesh& mesh) {
  if (mesh.positions.empty()) return 0;
  Aabb box;
  for (const Point3& p : mesh.positions) box.include(p);
  const Point3 e = box.max - box.min;
  const double m = std::max({std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
  if (!(m > 0)) return 0;
  const double x = e.x / m, y = e.y / m, z = e.z / m;
  return m * std::sqrt(x * x + y * y + z * z);
}

// Moves, in the copy, every position lying on a listed triangle of a pair
// (side 0: first_triangles) onto that pair's plane.
void snap_copy(Mesh& mesh, std::span<const MatchedCluster> pairs, std::uint8_t side, double tp) {
  const double tv = std::max(1e-6 * box_diagonal(mesh), 1e-15);
  // Planes are gathered for all positions before anything moves, because moving a vertex early
  // would shift the triangles that later pairs are tested against.
  std::vector<std::vector<SnapPlane>> planes(mesh.positions.size());
  std::vector<std::uint32_t> candidates;
  for (const MatchedCluster& pair : pairs) {
    const std::vector<std::uint32_t>& list = side == 0 ? pair.first_triangles : pair.second_triangles;
    if (list.empty()) continue;
    std::vector<Triangle> soup;
    std::vector<Aabb> boxes;
    soup.reserve(list.size());
    boxes.reserve(list.size());
    for (const std::uint32_t t : list) {
      const TriangleIndices& v = mesh.triangles[t];
      const Triangle tri{mesh.positions[v[0]], mesh.positions[v[1]], mesh.positions[v[2]]};
      Aabb box;
      box.include(tri.a);
      box.include(tri.b);
      box.include(tri.c);
      if (box.min.x <= box.max.x) {
        box.min = box.min - Point3{tv, tv, tv};
        box.max = box.max + Point3{tv, tv, tv};
      }
      // Triangles and boxes are appended together, so a candidate number from the tree is also an
      // index into soup.
      soup.push_back(tri);
      boxes.push_back(box);
    }
    const Bvh bvh = build_bvh(std::move(boxes));
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
      const Point3 p = mesh.positions[i];
      const double distance = pair.normal.x * p.x + pair.normal.y * p.y + pair.normal.z * p.z + pair.offset;
      // This cheap test comes before the tree search. The loop runs over all positions, so a
      // vertex of an unlisted triangle is moved too if it lies on a listed one.
      if (std::fabs(distance) > tp) continue;
      candidates.clear();
      Aabb query;
      query.min = p;
      query.max = p;
      query_bvh(bvh, 0, query, candidates);
      for (const std::uint32_t c : candidates) {
        if (point_in_triangle_3d(p, soup[c], tv)) {
          planes[i].push_back({pair.normal, pair.offset});
          // One hit is enough; going on could enter the same plane several times for this
          // position.
          break;
        }
      }
    }
  }
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    if (!planes[i].empty()) mesh.positions[i] = project_onto_planes(mesh.positions[i], planes[i]);
  }
}

}  // namespace

double longest_edge_of_triangles(const Mesh& mesh, std::span<const std::uint32_t> triangles) {
  double longest = 0;
  for (const std::uint32_t t : triangles) {
    const TriangleIndices& v = mesh.triangles[t];
    const Point3 a = mesh.positions[v[0]], b = mesh.positions[v[1]], c = mesh.positions[v[2]];
    longest = nan_max(longest, nan_max(length(b - a), nan_max(length(c - b), length(a - c))));
  }
  return longest;
}

// Each step moves p along the part of the normal perpendicular to the directions already used, so
// planes reached earlier stay satisfied. Dividing the distance by m_length makes up for that
// direction being oblique to the plane. With normals (0,0,1) and (0.6,0,0.8), offsets 0 and p =
// (1,0,1), the first step gives (1,0,0); the second has length 0.6 and distance 0.6, moves by -1
// along x and ends at (0,0,0).
Point3 project_onto_planes(Point3 p, std::span<const SnapPlane> planes) {
  Point3 used[3];
  std::size_t count = 0;
  for (const SnapPlane& plane : planes) {
    if (count == 3) break;
    Point3 m = plane.normal;
    for (std::size_t k = 0; k < count; ++k) m = m - used[k] * dot(m, used[k]);
    const double m_length = length(m);
    // For unit normals, 0.25 is the sine of about 14.5 degrees; below it the division would
    // magnify small distances into long moves.
    if (!(m_length >= 0.25)) continue;
    const double t = -(plane.normal.x * p.x + plane.normal.y * p.y + plane.normal.z * p.z + plane.offset) / m_length;
    const Point3 u = m / m_length;
    p = p + u * t;
    used[count++] = u;
  }
  return p;
}

std::optional<SnappedOperands> prepare_coplanar_operands(CoplanarContext& context, const Mesh& first,
                                                         const Mesh& second) {
  const std::span<const MatchedCluster> found = find_coplanar_clusters(context, first, second);
  if (found.empty()) return std::nullopt;
  double l = 0;
  for (const MatchedCluster& pair : found) {
    l = nan_max(l, nan_max(longest_edge_of_triangles(first, pair.first_triangles),
                           longest_edge_of_triangles(second, pair.second_triangles)));
  }
  const double tp = std::max(2e-5 * l, 1e-15);
  // found is a view into the cache that is replaced below, so the pairs are copied out first.
  std::vector<MatchedCluster> pairs(found.begin(), found.end());
  SnappedOperands copies{std::make_unique<Mesh>(clone_mesh(first)), std::make_unique<Mesh>(clone_mesh(second))};
  snap_copy(*copies.first, pairs, 0, tp);
  snap_copy(*copies.second, pairs, 1, tp);
  context.cached_pairs = std::move(pairs);
  context.cached_first = copies.first.get();
  context.cached_second = copies.second.get();
  return copies;
}

}  // namespace tessel
