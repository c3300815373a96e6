// The compact JSON writer and its number form.
#include "json/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

#include "json/json_reader.h"

namespace tessel {
namespace {

// Length of the UTF-8 sequence at the start of text, 0 when it is not a
// valid one (overlong forms, surrogates and values beyond U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view text) {
  // Callers pass non-empty text, since the lead byte is read without a length check. Later bytes
  // go through continuation, whose bounds test makes a sequence cut off by the end of the text
  // count as invalid.
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const auto continuation = [&](std::size_t i, std::uint8_t low = 0x80, std::uint8_t high = 0xBF) {
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  // Leads 0xC0 and 0xC1 could only encode ASCII in overlong form, so they fall through to 0, as do
  // stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // The second byte alone decides the special cases: after 0xE0 a value below 0xA0 would be
    // overlong (under U+0800), and after 0xED a value above 0x9F would be a surrogate.
    const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // After 0xF0 a second byte below 0x90 would encode less than U+10000; after 0xF4 one above
    // 0x8F would pass U+10FFFF.
    const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

// Valid multi-byte sequences are copied whole and unescaped. On a bad one the opening quote and
// the text before it stay in out.
Status write_string(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence_length(text.substr(i));
      if (n == 0) return fail("write_json: a string is not valid UTF-8");
      out.append(text.substr(i, n));
      i += n;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return ok_status();
}

template <typename Integer>
void write_integer(Integer value, std::string& out) {
  // The longest 64-bit integer, -9223372036854775808, takes 20 characters.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

// depth counts the containers around value, so the root has 0. Recursion stops at the first
// failure, which is passed up unchanged.
Status write_value(const Json& value, std::string& out, std::size_t depth) {
  switch (value.type()) {
    case Json::value_t::null: out += "null"; return ok_status();
    case Json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return ok_status();
    case Json::value_t::number_integer: write_integer(value.get<Json::number_integer_t>(), out); return ok_status();
    case Json::value_t::number_unsigned: write_integer(value.get<Json::number_unsigned_t>(), out); return ok_status();
    case Json::value_t::number_float: write_json_number(value.get<double>(), out); return ok_status();
    case Json::value_t::string: return write_string(value.get_ref<const Json::string_t&>(), out);
    case Json::value_t::array:
    case Json::value_t::object: break;
    case Json::value_t::binary: return fail("write_json: a binary value has no JSON text");
    case Json::value_t::discarded: return fail("write_json: a discarded value has no JSON text");
  }
  // Only containers reach this test, so a scalar may sit inside the deepest permitted one. A
  // container at depth 126 is written and one at 127 refused, matching the reader's limit, which
  // also bounds the recursion.
  if (depth + 1 >= kJsonDepthLimit) {
    return fail("write_json: arrays and objects nested " + std::to_string(kJsonDepthLimit) + " levels deep");
  }
  const bool object = value.is_object();
  out += object ? '{' : '[';
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) out += ',';
    first = false;
    if (object) {
      if (auto written = write_string(it.key(), out); !written) return written;
      out += ':';
    }
    if (auto written = write_value(it.value(), out, depth + 1); !written) return written;
  }
  out += object ? '}' : ']';
  return ok_status();
}

}  // namespace

Status write_json(const Json& value, std::string& out) { return write_value(value, out, 0); }

void write_json_number(double value, std::string& out) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // signbit also catches -0.0, which value < 0 would miss. From here on value is non-negative, so
  // the first character of its text is a digit.
  if (std::signbit(value)) {
    out += '-';
    value = -value;
  }
  if (value == 0) {
    out += "0.0";
    return;
  }
  // Shortest round-trip digits, nearest to the value among equally short ones:
  // d[.ddd]e[+-]hh.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
  const std::string_view scientific(text, static_cast<std::size_t>(end - text));
  const std::size_t e = scientific.find('e');
  const std::string_view head = scientific.substr(0, 1);
  // For 1.25e+01, e is 4 and the tail is "25"; for 5e+00, e is 1 and there is no point to skip.
  const std::string_view tail = e > 2 ? scientific.substr(2, e - 2) : std::string_view();
  int h = 0;
  // from_chars accepts no plus sign, so parsing starts behind the sign, which is applied
  // separately.
  std::from_chars(scientific.data() + e + 2, scientific.data() + scientific.size(), h);
  if (scientific[e + 1] == '-') h = -h;
  const int n = static_cast<int>(1 + tail.size());

  if (h >= -5 && h <= 15) {
    // All digits lie before the point: 1.2e+03 has h = 3 and n = 2, giving "12", two zeros and
    // ".0".
    if (n - 1 <= h) {
      out.append(head).append(tail).append(static_cast<std::size_t>(h - n + 1), '0').append(".0");
    } else if (h >= 0) {
      // The point falls inside the digits: 1.25e+01 moves one tail digit in front of it, giving
      // 12.5.
      const auto whole = static_cast<std::size_t>(h);
      out.append(head).append(tail.substr(0, whole)).append(".").append(tail.substr(whole));
    } else {
      // 1.25e-03 puts two zeros after the point, giving 0.00125.
      out.append("0.").append(static_cast<std::size_t>(-h - 1), '0').append(head).append(tail);
    }
    return;
  }
  out.append(head);
  if (!tail.empty()) out.append(".").append(tail);
  out += 'e';
  out += h < 0 ? '-' : '+';
  // Writing the exponent anew drops the padding zero of to_chars: 1e-06 becomes 1e-6.
  write_integer(h < 0 ? -h : h, out);
}

}  // namespace tessel
