// One-pass array readers of the mesh buffer decoder.
#include "wire/array_readers.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "wire/wire_bytes.h"

namespace tessel {
namespace {

template <typename T>
T load(const std::uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A list grows block by block from a small array that stays in the
// first-level cache: no pass zero-fills the list, and each block lands with
// one bulk copy. fill(first, n, block) writes entries first .. first + n - 1.
constexpr std::size_t kBlockBytes = 8192;

template <typename T, typename Fill>
std::vector<T> read_in_blocks(std::size_t count, Fill fill) {
  constexpr std::size_t kBlock = kBlockBytes / sizeof(T);
  std::vector<T> values;
  values.reserve(count);
  std::array<T, kBlock> block;
  for (std::size_t first = 0; first < count; first += kBlock) {
    const std::size_t n = std::min(kBlock, count - first);
    fill(first, n, block.data());
    values.insert(values.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return values;
}

// Elements whose memory layout is their wire layout.
template <typename T>
std::vector<T> read_plain_array(std::span<const std::uint8_t> bytes) {
  return read_in_blocks<T>(bytes.size() / sizeof(T), [&](std::size_t first, std::size_t n, T* block) {
    std::memcpy(block, bytes.data() + first * sizeof(T), n * sizeof(T));
  });
}

// NaN becomes +0.0 by the select, -0.0 by adding +0.0 (exact for every other
// value); the form has no branch, so the loop vectorises.
double canonical_coordinate(double value) { return (value == value ? value : 0.0) + 0.0; }

}  // namespace

std::vector<std::uint32_t> read_u32_array(std::span<const std::uint8_t> bytes) {
  return read_plain_array<std::uint32_t>(bytes);
}

std::vector<TriangleIndices> read_index_triples(std::span<const std::uint8_t> bytes) {
  return read_plain_array<TriangleIndices>(bytes);
}

std::vector<Uv> read_uv_pairs(std::span<const std::uint8_t> bytes) { return read_plain_array<Uv>(bytes); }

std::vector<Point3> read_position_triples(std::span<const std::uint8_t> bytes) {
  std::array<double, 3 * kBlockBytes / sizeof(Point3)> coordinates;
  return read_in_blocks<Point3>(bytes.size() / sizeof(Point3), [&](std::size_t first, std::size_t n, Point3* block) {
    read_f64_groups(bytes.subspan(first * sizeof(Point3), n * sizeof(Point3)), sizeof(double), coordinates);
    for (std::size_t i = 0; i < n; ++i) {
      block[i] = {canonical_coordinate(coordinates[3 * i]), canonical_coordinate(coordinates[3 * i + 1]),
                  canonical_coordinate(coordinates[3 * i + 2])};
    }
  });
}

std::vector<Point3> read_normal_triples(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kNormalBytes = 3 * sizeof(float);
  return read_in_blocks<Point3>(bytes.size() / kNormalBytes, [&](std::size_t first, std::size_t n, Point3* block) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* at = bytes.data() + (first + i) * kNormalBytes;
      block[i] = {load<float>(at), load<float>(at + 4), load<float>(at + 8)};
    }
  });
}

std::size_t read_f64_groups(std::span<const std::uint8_t> bytes, std::size_t group_size, std::span<double> values) {
  const std::size_t count = bytes.size() / group_size;
  for (std::size_t i = 0; i < count; ++i) values[i] = load<double>(bytes.data() + i * group_size);
  return count;
}

}  // namespace tessel
