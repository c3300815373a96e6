// The clipboard's text encodings: Unicode text as UTF-16LE with its
// terminating NUL, and the published "HTML Format" (CF_HTML, version 0.9)
// that wraps an HTML fragment in a header of byte offsets.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quarn::clipboard {

// UTF-16LE code units of valid UTF-8 text, then one NUL unit (2 bytes for
// an empty text).
std::vector<std::uint8_t> unicode_text_block(std::string_view utf8);

// Offsets of the "HTML Format" block around a fragment of n bytes: the
// header ends at StartHTML, the fragment starts at StartFragment and ends at
// EndFragment, and EndHTML is the block's size.
inline constexpr std::size_t kHtmlStartHtml = 105;
inline constexpr std::size_t kHtmlStartFragment = 141;
inline constexpr std::size_t kHtmlFormatOverhead = 177;

// The "HTML Format" block: exactly fragment.size() + 177 bytes, lines ending
// in CR LF, offsets as 10 zero-padded decimal digits, no terminating NUL.
std::vector<std::uint8_t> html_format_block(std::string_view fragment);

}  // namespace quarn::clipboard
