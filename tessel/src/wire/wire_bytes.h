// Little-endian scalars at any byte offset of a wire buffer. The targets of
// the library (x86-64, wasm32) are little-endian, so arrays of the mesh
// record are copied to and from the wire as they lie in memory.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "tessel/mesh.h"

namespace tessel {

static_assert(std::endian::native == std::endian::little, "the wire formats are copied as little-endian memory");
static_assert(sizeof(Point3) == 24 && sizeof(TriangleIndices) == 12 && sizeof(Uv) == 8,
              "mesh record arrays must have the wire's layout");

inline constexpr std::uint32_t kWireVersion = 1;

inline std::uint32_t load_u32(const std::uint8_t* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline bool has_magic(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

inline void append_bytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
  const auto* begin = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), begin, begin + size);
}

inline void append_u32(std::vector<std::uint8_t>& out, std::uint32_t value) { append_bytes(out, &value, sizeof value); }

}  // namespace tessel
