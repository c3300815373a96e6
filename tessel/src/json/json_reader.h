// The JSON reader of the mesh library: exactly one JSON value, optionally
// surrounded by spaces, tabs, carriage returns and line feeds, read into an
// order-preserving value. Faults are described in our own words with their
// line and column; a description never repeats bytes of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "tessel/mesh.h"

namespace tessel {

// Arrays and objects nested this many levels deep are refused; one level
// less is accepted.
inline constexpr std::size_t kJsonDepthLimit = 128;

// Line and column (a byte count) of a fault, both from 1.
struct JsonFault {
  std::string description;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};

std::variant<Json, JsonFault> read_json(std::span<const std::uint8_t> text);

// The description followed by " at line " and " column " with the position.
std::string json_error_text(const JsonFault& fault);

}  // namespace tessel
