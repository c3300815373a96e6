// Encoders of the clipboard's text formats.
#include "quarn/clipboard/text_formats.h"

#include <cstdio>
#include <string>

namespace quarn::clipboard {
namespace {

// Builds two clipboard blocks as byte vectors: UTF-16 little-endian text with a closing NUL, and
// an HTML fragment wrapped in a small document behind a header of byte offsets. The text path
// decodes one code point at a time and writes it as one or two 16-bit units. The HTML path
// computes each offset from the fragment's size before the document is appended.
void append_unit(std::vector<std::uint8_t>& out, std::uint32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

// Decodes the code point that starts at `at` of valid UTF-8 and moves past it.
std::uint32_t next_code_point(std::string_view text, std::size_t& at) {
  // The step through unsigned char matters where char is signed: 0xC3 would otherwise widen to
  // 0xFFFFFFC3 and fail each range test below.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])); };
  const std::uint32_t first = byte(at);
  if (first < 0x80) {
    at += 1;
    return first;
  }
  if (first < 0xE0) {
    const std::uint32_t cp = (first & 0x1F) << 6 | (byte(at + 1) & 0x3F);
    at += 2;
    return cp;
  }
  if (first < 0xF0) {
    // For example E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
    const std::uint32_t cp = (first & 0x0F) << 12 | (byte(at + 1) & 0x3F) << 6 | (byte(at + 2) & 0x3F);
    at += 3;
    return cp;
  }
  const std::uint32_t cp =
      (first & 0x07) << 18 | (byte(at + 1) & 0x3F) << 12 | (byte(at + 2) & 0x3F) << 6 | (byte(at + 3) & 0x3F);
  at += 4;
  return cp;
}

void append_text(std::vector<std::uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// "<name>:" followed by the value as 10 zero-padded digits and CR LF.
void append_offset_line(std::vector<std::uint8_t>& out, std::string_view name, std::size_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010zu", value);
  append_text(out, name);
  append_text(out, ":");
  append_text(out, digits);
  append_text(out, "\r\n");
}

}  // namespace

std::vector<std::uint8_t> unicode_text_block(std::string_view utf8) {
  std::vector<std::uint8_t> out;
  // Enough for any valid input: sequences of one, two or three bytes become two bytes, those of
  // four become four.
  out.reserve(utf8.size() * 2 + 2);
  for (std::size_t at = 0; at < utf8.size();) {
    const std::uint32_t cp = next_code_point(utf8, at);
    if (cp < 0x10000) {
      append_unit(out, cp);
    } else {
      const std::uint32_t v = cp - 0x10000;
      // U+1F600 leaves v = 0xF600, which splits into 0xD83D and 0xDE00.
      append_unit(out, 0xD800 | v >> 10);
      append_unit(out, 0xDC00 | (v & 0x3FF));
    }
  }
  append_unit(out, 0);
  return out;
}

std::vector<std::uint8_t> html_format_block(std::string_view fragment) {
  const std::size_t n = fragment.size();
  std::vector<std::uint8_t> out;
  out.reserve(n + kHtmlFormatOverhead);
  append_text(out, "Version:0.9\r\n");
  append_offset_line(out, "StartHTML", kHtmlStartHtml);
  append_offset_line(out, "EndHTML", n + kHtmlFormatOverhead);
  append_offset_line(out, "StartFragment", kHtmlStartFragment);
  append_offset_line(out, "EndFragment", n + kHtmlStartFragment);
  append_text(out, "<html>\r\n<body>\r\n<!--StartFragment-->");
  append_text(out, fragment);
  append_text(out, "<!--EndFragment-->\r\n</body>\r\n</html>");
  return out;
}

}  // namespace quarn::clipboard
