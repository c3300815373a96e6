// The texture samples of a region's vertices in the region's plane frame.
#include "simplifier/texture_samples.h"

#include "predicates/vector.h"

namespace tessel {

void texture_frame_samples(std::span<const std::uint32_t> vertices, const MeshStructure& s, Point3 axis_a,
                           Point3 axis_b, std::vector<TextureSample>& samples) {
  samples.reserve(samples.size() + vertices.size());
  const std::vector<Uv>& uvs = *s.uvs;
  for (std::uint32_t k : vertices) {
    const Point3 p = s.positions[k];
    samples.push_back({dot(p, axis_a), dot(p, axis_b), static_cast<double>(uvs[k][0]), static_cast<double>(uvs[k][1])});
  }
}

}  // namespace tessel
