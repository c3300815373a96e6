// UTF-8 validation: each lead byte fixes the sequence length and the range
// its first continuation byte may take (no overlong forms, no surrogates,
// nothing above U+10FFFF); later continuation bytes are 0x80 to 0xBF.
#include "quarn/clipboard/utf8_check.h"

namespace quarn::clipboard {
namespace {

struct Lead {
  std::size_t length = 0;  // 0: not a lead byte
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
};

Lead lead_of(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

std::string invalid(std::size_t length, std::size_t index) {
  return "invalid utf-8 sequence of " + std::to_string(length) + " bytes from index " + std::to_string(index);
}

std::string incomplete(std::size_t index) { return "incomplete utf-8 byte sequence from index " + std::to_string(index); }

}  // namespace

std::optional<std::string> utf8_error(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::uint8_t first = bytes[at];
    if (first < 0x80) {
      ++at;
      continue;
    }
    const Lead lead = lead_of(first);
    if (lead.length == 0) return invalid(1, at);
    for (std::size_t k = 1; k < lead.length; ++k) {
      if (at + k >= bytes.size()) return incomplete(at);
      const std::uint8_t next = bytes[at + k];
      const bool fits = k == 1 ? next >= lead.second_low && next <= lead.second_high : next >= 0x80 && next <= 0xBF;
      if (!fits) return invalid(k, at);
    }
    at += lead.length;
  }
  return std::nullopt;
}

}  // namespace quarn::clipboard
