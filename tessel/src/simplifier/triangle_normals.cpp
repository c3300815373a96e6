// Making and keeping the simplifier's table of triangle normals.
#include "simplifier/triangle_normals.h"

#include "parallel.h"

namespace tessel {

namespace {

constexpr std::size_t kSpareDivisor = 64;

}  // namespace

void TriangleNormals::extend(const MeshStructure& s) {
  const std::size_t from = normals_.size();
  if (from >= s.triangles.size()) return;
  // Room for the few triangles the planar sweeps add, so that completing
  // the table for them does not move all of it.
  if (from == 0) normals_.reserve(s.triangles.size() + s.triangles.size() / kSpareDivisor);
  normals_.resize(s.triangles.size());
  parallel_for_indexed(s.triangles.size() - from, [&](std::size_t k) {
    const auto t = static_cast<std::uint32_t>(from + k);
    normals_[t] = structure_triangle_normal(s, t);
  });
}

void TriangleNormals::refresh(const MeshStructure& s, std::span<const std::uint32_t> triangles) {
  for (std::uint32_t t : triangles) {
    if (t < normals_.size()) normals_[t] = structure_triangle_normal(s, t);
  }
}

}  // namespace tessel
