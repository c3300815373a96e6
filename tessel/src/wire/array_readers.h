// The array readers of the mesh buffer decoder. Each gets exactly the bytes
// of one array, whose length the decoder has already compared with the
// input, and reads it in one pass into a list reserved at its final size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tessel/mesh.h"

namespace tessel {

// 4 n bytes -> n u32 (the vertex materials).
std::vector<std::uint32_t> read_u32_array(std::span<const std::uint8_t> bytes);

// 12 T bytes -> T index triples, consecutive values in order.
std::vector<TriangleIndices> read_index_triples(std::span<const std::uint8_t> bytes);

// 24 V bytes -> V positions; a coordinate that is NaN, +0.0 or -0.0 becomes
// +0.0, every other value (infinities too) is kept.
std::vector<Point3> read_position_triples(std::span<const std::uint8_t> bytes);

// 12 V bytes of f32 -> V normals, each value widened exactly (NaN stays NaN,
// -0.0 stays -0.0).
std::vector<Point3> read_normal_triples(std::span<const std::uint8_t> bytes);

// 8 V bytes of f32 -> V texture coordinates, bit patterns unchanged.
std::vector<Uv> read_uv_pairs(std::span<const std::uint8_t> bytes);

// Writes one f64 for each whole group of group_size bytes, read bit for bit
// from the group's first 8 bytes, to the front of values, which has room for
// all of them; answers their number. Bytes after the last whole group are
// not read. group_size is at least 8.
std::size_t read_f64_groups(std::span<const std::uint8_t> bytes, std::size_t group_size, std::span<double> values);

}  // namespace tessel
