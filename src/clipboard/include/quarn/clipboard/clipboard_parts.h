// The clipboard record list that a page sends to clipboard_write: parts of
// one kind byte, a u32 little-endian length and that many body bytes, packed
// back to back; and its reader.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "tessel/result.h"

namespace quarn::clipboard {

enum class ClipboardPartKind : std::uint8_t { Text = 0, Html = 1, Svg = 2, Png = 3 };

// Views into the request buffer; valid as long as that buffer. A kind given
// more than once keeps its last part.
struct ClipboardParts {
  std::string_view text;
  std::optional<std::string_view> html;
  std::optional<std::span<const std::uint8_t>> svg;
  std::optional<std::span<const std::uint8_t>> png;
};

// Reads the list front to back. Text and HTML bodies must be valid UTF-8;
// the first faulty part in list order decides the error text.
tessel::Result<ClipboardParts> parse_clipboard_parts(std::span<const std::uint8_t> bytes);

}  // namespace quarn::clipboard
