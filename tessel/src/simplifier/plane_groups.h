// Plane groups of the simplifier: triangles gathered by normal within a
// cosine limit, the 2-D frame of a plane, and the soundness test of a
// triangle that an edit is about to make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "predicates/vector.h"
#include "simplifier/triangle_normals.h"
#include "structure/mesh_structure.h"

namespace tessel {

// The groups of one call of plane_groups, in creation order: each a unit
// normal (that of its first triangle, never updated) and its triangle ids.
// Refilling keeps the member lists' storage for the next call.
class PlaneGroups {
 public:
  void clear() {
    normals_.clear();
    count_ = 0;
  }
  std::size_t size() const { return count_; }
  Point3 normal(std::size_t g) const { return normals_[g]; }
  std::span<const std::uint32_t> triangles(std::size_t g) const { return members_[g]; }

  void open(Point3 normal, std::uint32_t t);
  void join(std::size_t g, std::uint32_t t) { members_[g].push_back(t); }

 private:
  std::vector<Point3> normals_;
  std::vector<std::vector<std::uint32_t>> members_;  // the first count_ are in use
  std::size_t count_ = 0;
};

// Puts each triangle with a normal into the first group whose normal g has
// g . n >= cos_limit, else into a new group. A triangle without a normal
// joins no group; the answer is false when there was one.
bool plane_groups(const MeshStructure& s, const TriangleNormals& normals, std::span<const std::uint32_t> triangles,
                  double cos_limit, PlaneGroups& out);

struct PlaneAxes {
  Point3 u, v;
};

// Right-handed in-plane axes of a unit normal n: (u, v, n) turns a loop that
// is counter-clockwise about n counter-clockwise in (u, v).
PlaneAxes plane_frame(Point3 n);

// The unit normal of the triangle (a, b, c), or none when it is degenerate:
// |m| no greater than max(1e-7 x L, 1e-15) x L for m = (b - a) x (c - a) and
// L its longest edge.
std::optional<Point3> sound_unit_normal(Point3 a, Point3 b, Point3 c);

}  // namespace tessel
