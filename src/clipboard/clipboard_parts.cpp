// Reader of the clipboard record list. A part's length is checked against
// the bytes left before its kind, so an overlong part of any kind reads as
// truncated.
#include "quarn/clipboard/clipboard_parts.h"

#include <string>

#include "quarn/clipboard/utf8_check.h"

namespace quarn::clipboard {
namespace {

// Walks a list of records, each a kind byte, a four-byte little-endian length and that many body
// bytes. The loop takes a record off the front of the rest until no full header remains, and the
// first bad record fails the whole parse. Empty input gives default parts, and a repeated kind
// replaces the earlier one.
constexpr std::size_t kHeaderSize = 5;

// Joins single bytes, so the address needs no alignment: 01 02 00 00 gives 513.
std::uint32_t load_u32_le(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::string_view as_text(std::span<const std::uint8_t> body) {
  return {reinterpret_cast<const char*>(body.data()), body.size()};
}

}  // namespace

tessel::Result<ClipboardParts> parse_clipboard_parts(std::span<const std::uint8_t> bytes) {
  ClipboardParts parts;
  std::span<const std::uint8_t> rest = bytes;
  while (rest.size() >= kHeaderSize) {
    const std::uint8_t kind = rest[0];
    const std::uint32_t length = load_u32_le(rest.data() + 1);
    // The loop condition keeps this subtraction from wrapping. With 8 bytes left, a length of 3
    // fits and 4 fails.
    if (length > rest.size() - kHeaderSize) return tessel::fail("clipboard part is truncated");
    const std::span<const std::uint8_t> body = rest.subspan(kHeaderSize, length);
    switch (static_cast<ClipboardPartKind>(kind)) {
      case ClipboardPartKind::Text:
        if (auto error = utf8_error(body)) return tessel::fail(std::move(*error));
        parts.text = as_text(body);
        break;
      case ClipboardPartKind::Html:
        if (auto error = utf8_error(body)) return tessel::fail(std::move(*error));
        parts.html = as_text(body);
        break;
      case ClipboardPartKind::Svg:
        parts.svg = body;
        break;
      case ClipboardPartKind::Png:
        parts.png = body;
        break;
      default:
        return tessel::fail("unknown clipboard part " + std::to_string(kind));
    }
    rest = rest.subspan(kHeaderSize + length);
  }
  // One to four bytes left over cannot hold a header.
  if (!rest.empty()) return tessel::fail("clipboard part header is truncated");
  return parts;
}

}  // namespace quarn::clipboard
