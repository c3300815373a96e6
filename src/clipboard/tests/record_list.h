// Record lists as the page sends them to the clipboard writer, built in
// memory for the tests: a kind byte, a little-endian 32-bit length, the body.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace quarn::clipboard::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes part_header(std::uint8_t kind, std::uint32_t length) {
  return {kind, static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
          static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

inline Bytes part(std::uint8_t kind, const Bytes& body) {
  Bytes out = part_header(kind, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline Bytes part(std::uint8_t kind, std::string_view body) { return part(kind, Bytes(body.begin(), body.end())); }

inline Bytes join(std::initializer_list<Bytes> pieces) {
  Bytes out;
  for (const Bytes& piece : pieces) out.insert(out.end(), piece.begin(), piece.end());
  return out;
}

}  // namespace quarn::clipboard::testing
