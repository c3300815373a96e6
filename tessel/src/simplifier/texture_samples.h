// Texture samples of a planar region: each vertex's two in-plane coordinates
// with its two texture coordinates, the records on which the simplifier
// checks that a region's texture mapping is affine before it re-triangulates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "structure/mesh_structure.h"

namespace tessel {

struct TextureSample {
  double a = 0;  // position . first axis
  double b = 0;  // position . second axis
  double u = 0;  // texture coordinates, widened from f32 without change
  double v = 0;
};

// Appends one sample per mesh vertex id, in order, after making room for all
// of them at once. The structure must have texture coordinates, and every id
// must be below its vertex count.
void texture_frame_samples(std::span<const std::uint32_t> vertices, const MeshStructure& s, Point3 axis_a,
                           Point3 axis_b, std::vector<TextureSample>& samples);

}  // namespace tessel
