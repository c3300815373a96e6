// Validation of UTF-8 text with the error texts the clipboard writer
// answers for a text or HTML part that is not valid UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quarn::clipboard {

// Nothing when the bytes are valid UTF-8; otherwise the text of the first
// fault: "invalid utf-8 sequence of N bytes from index I" for a sequence
// that cannot be completed, "incomplete utf-8 byte sequence from index I"
// for one cut off by the end of the bytes. I counts bytes from the start;
// N is the length of the longest valid beginning of a sequence before the
// offending byte, at least 1.
std::optional<std::string> utf8_error(std::span<const std::uint8_t> bytes);

}  // namespace quarn::clipboard
