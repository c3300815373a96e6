// The URL parser of the help windows: the special-authority path of the
// WHATWG URL Standard for http and https (slashes and backslashes, user
// information, percent-decoded hosts with IDNA, IPv4 numbers in every base,
// IPv6 with compression and an embedded IPv4 part, ports), and the scheme
// alone for every other URL.
#include "quarn/web_url.h"

#include <glib.h>

#include <array>
#include <charconv>
#include <memory>
#include <vector>

namespace quarn {
namespace {

// Turns URL text into a scheme, host and port, and compares two results by origin. The cleaned
// text is split at the scheme's colon, and a URL that is not a web one stops there. For the others
// the authority is cut out and stripped of user information, then parse_host picks between IPv6,
// IPv4 and a domain name, and parse_port reads what follows the port colon. Hosts and default
// ports are brought to one spelling, which is what lets same_origin compare plain fields.
constexpr std::string_view kUrlError = "invalid URL: ";

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int hex_value(char c) {
  if (ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Leading and trailing C0 controls and spaces go, tabs and newlines anywhere.
std::string clean(std::string_view text) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text at
  // either end would be trimmed as if it were controls.
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && is_c0_or_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_c0_or_space(text.back())) text.remove_suffix(1);
  std::string out;
  for (char c : text)
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two hex digits after it stays as it is: "%41" becomes "A", but "%4"
    // and "%zz" are kept. A sign left over in a domain is then refused by
    // forbidden_domain_code_point.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool forbidden_domain_code_point(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u <= 0x20 || u == 0x7f) return true;
  return std::string_view("#/:<>?@[\\]^|%").find(c) != std::string_view::npos;
}

// One part of an IPv4 address: decimal, hexadecimal after "0x", octal
// after a leading zero. Nothing when it is no number or exceeds 32 bits.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  // A lone "0" stays decimal, and "0x" with no digits after it counts as 0. "0x7f" gives 127,
  // "017" gives 15, and "08" is no number because 8 is not an octal digit.
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = radix == 16 ? hex_value(c) : (ascii_digit(c) ? c - '0' : -1);
    if (digit < 0 || digit >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // Testing after each digit keeps the 64-bit value from wrapping, however long the part is.
    if (value > 0xffffffffull) return std::nullopt;
  }
  return value;
}

// The result has at least one part, even for an empty host, so callers may use back() at once. A
// trailing dot gives an empty last part.
std::vector<std::string_view> split_dots(std::string_view host) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = host.find('.', start);
    parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// A host whose last label is a number is an IPv4 address or no host at all.
bool ends_in_number(std::string_view host) {
  std::vector<std::string_view> parts = split_dots(host);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  bool digits = !last.empty();
  for (char c : last) digits = digits && ascii_digit(c);
  // Digits alone are enough, even when they form no valid number: "1.09" goes on to parse_ipv4 and
  // fails there on the octal 9, instead of passing as a domain name.
  if (digits) return true;
  return last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X') && ipv4_number(last).has_value();
}

tessel::Result<std::string> parse_ipv4(std::string_view host) {
  std::vector<std::string_view> parts = split_dots(host);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return tessel::fail("an IPv4 address has at most four parts");
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    auto number = part.empty() ? std::nullopt : ipv4_number(part);
    if (!number) return tessel::fail("invalid IPv4 address " + std::string(host));
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return tessel::fail("invalid IPv4 address " + std::string(host));
  const std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return tessel::fail("invalid IPv4 address " + std::string(host));
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xff);
  }
  return out;
}

tessel::Result<std::string> parse_ipv6(std::string_view text) {
  const auto bad = [&] { return tessel::fail("invalid IPv6 address [" + std::string(text) + "]"); };
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0;
  std::optional<std::size_t> compress;
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && text[i] == ':') {
    if (i + 1 >= n || text[i + 1] != ':') return bad();
    i += 2;
    // The "::" takes up one zero piece immediately, so it cannot stand for nothing. compress then
    // holds the index at which the pieces after the gap begin.
    compress = ++piece;
  }
  while (i < n) {
    // Guards the writes to address below: with eight pieces filled, further text is an error.
    if (piece == 8) return bad();
    if (text[i] == ':') {
      // A second "::" would leave the length of both gaps undecided.
      if (compress) return bad();
      ++i;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && i < n && hex_value(text[i]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(text[i]));
      ++i;
      ++length;
    }
    if (i < n && text[i] == '.') {
      // The last 32 bits written as an IPv4 address.
      if (length == 0) return bad();
      // The digits before the dot were read as hex, so step back and read them again as decimal.
      i -= length;
      // The IPv4 part fills two pieces, so it may start at piece 6 at the latest.
      if (piece > 6) return bad();
      int numbers_seen = 0;
      while (i < n) {
        std::optional<unsigned> part;
        if (numbers_seen > 0) {
          if (text[i] != '.' || numbers_seen >= 4) return bad();
          ++i;
        }
        if (i >= n || !ascii_digit(text[i])) return bad();
        while (i < n && ascii_digit(text[i])) {
          const auto digit = static_cast<unsigned>(text[i] - '0');
          // An unset part differs from a part of 0: a single "0" is accepted, but a further digit
          // after it, as in "01", is refused.
          if (!part)
            part = digit;
          else if (*part == 0)
            return bad();
          else
            part = *part * 10 + digit;
          if (*part > 255) return bad();
          ++i;
        }
        // Two decimal numbers share one piece: 192 and then 168 give 192 * 256 + 168, which is
        // 0xc0a8. The index therefore moves on only after the second and the fourth number.
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *part);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return bad();
      break;
    }
    if (i < n && text[i] == ':') {
      ++i;
      // A single colon at the end is refused, while the second colon of "1::" is handled at the
      // top of the loop.
      if (i >= n) return bad();
    } else if (i < n) {
      return bad();
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress) {
    // Moves the pieces read after the gap to the end of the address, last one first, leaving zeros
    // between. In "1::2" the 2 was stored at index 2 with compress at 2 and piece at 3, so one
    // swap takes it to index 7.
    std::size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return bad();
  }
  // The first longest run of two or more zero pieces is written "::".
  std::size_t best_start = 8, best_length = 1;
  for (std::size_t start = 0; start < 8;) {
    std::size_t end = start;
    while (end < 8 && address[end] == 0) ++end;
    // Starting from a length of 1 rules out a lone zero piece, and the strict comparison keeps the
    // earlier of two equal runs.
    if (end - start > best_length) {
      best_start = start;
      best_length = end - start;
    }
    start = end == start ? start + 1 : end;
  }
  std::string out = "[";
  for (std::size_t p = 0; p < 8; ++p) {
    if (p == best_start) {
      // After an earlier piece one colon is already written, so one more completes the "::"; at
      // the start both are needed. The address from "1::2" thus comes out as "[1::2]".
      out += p == 0 ? "::" : ":";
      p += best_length - 1;
      continue;
    }
    char buffer[8];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, address[p], 16);
    out.append(buffer, written.ptr);
    if (p != 7) out += ':';
  }
  return out + "]";
}

tessel::Result<std::string> parse_host(std::string_view text) {
  if (text.empty()) return tessel::fail("the host is empty");
  if (text.front() == '[') {
    // This also refuses a lone "[", so the text has at least two characters when the brackets are
    // cut off.
    if (text.back() != ']') return tessel::fail("invalid IPv6 address " + std::string(text));
    return parse_ipv6(text.substr(1, text.size() - 2));
  }
  const std::string decoded = percent_decode(text);
  std::string domain;
  bool ascii = true;
  for (char c : decoded) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    domain = decoded;
  } else {
    // GLib allocates the converted name, which g_free must release, and returns null when the name
    // cannot be converted.
    std::unique_ptr<char, decltype(&g_free)> converted(g_hostname_to_ascii(decoded.c_str()), g_free);
    if (!converted) return tessel::fail("invalid host " + decoded);
    domain = converted.get();
  }
  for (char& c : domain) c = ascii_lower(c);
  if (domain.empty()) return tessel::fail("the host is empty");
  // The test runs on the decoded domain, so "a%2Fb" is refused: its slash appears only after
  // decoding.
  for (char c : domain)
    if (forbidden_domain_code_point(c)) return tessel::fail("invalid host " + decoded);
  if (ends_in_number(domain)) return parse_ipv4(domain);
  return domain;
}

// No value stands for the scheme's default port, so for http a missing port, an empty one and
// ":80" all give the same result and compare equal.
tessel::Result<std::optional<std::uint16_t>> parse_port(std::string_view text, std::string_view scheme) {
  if (text.empty()) return std::optional<std::uint16_t>();
  unsigned long value = 0;
  for (char c : text) {
    if (!ascii_digit(c)) return tessel::fail("invalid port " + std::string(text));
    value = value * 10 + static_cast<unsigned long>(c - '0');
    // Tested per digit so that a long number cannot overflow. Leading zeros are accepted: "0080"
    // is 80.
    if (value > 65535) return tessel::fail("the port " + std::string(text) + " is out of range");
  }
  const unsigned long default_port = scheme == "http" ? 80 : 443;
  if (value == default_port) return std::optional<std::uint16_t>();
  return std::optional<std::uint16_t>(static_cast<std::uint16_t>(value));
}

tessel::Result<WebUrl> parse(std::string_view input) {
  const std::string text = clean(input);
  const std::string_view view(text);
  if (view.empty() || !ascii_alpha(view.front())) return tessel::fail("no scheme in " + text);
  std::size_t colon = 0;
  while (colon < view.size() && (ascii_alpha(view[colon]) || ascii_digit(view[colon]) || view[colon] == '+' ||
                                 view[colon] == '-' || view[colon] == '.'))
    ++colon;
  if (colon == view.size() || view[colon] != ':') return tessel::fail("no scheme in " + text);
  WebUrl url;
  for (char c : view.substr(0, colon)) url.scheme += ascii_lower(c);
  if (!url.is_web()) return url;

  std::string_view rest = view.substr(colon + 1);
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A colon inside the brackets of an IPv6 address does not start the port.
  std::size_t port_colon = std::string_view::npos;
  bool in_brackets = false;
  for (std::size_t i = 0; i < authority.size(); ++i) {
    if (authority[i] == '[') in_brackets = true;
    if (authority[i] == ']') in_brackets = false;
    if (authority[i] == ':' && !in_brackets) {
      port_colon = i;
      break;
    }
  }
  // Without a port colon the length is npos, and the whole authority is the host.
  auto host = parse_host(authority.substr(0, port_colon));
  if (!host) return std::move(host).take_error();
  url.host = std::move(*host);
  if (port_colon != std::string_view::npos) {
    auto port = parse_port(authority.substr(port_colon + 1), url.scheme);
    if (!port) return std::move(port).take_error();
    url.port = *port;
  }
  return url;
}

}  // namespace

tessel::Result<WebUrl> parse_web_url(std::string_view text) {
  auto url = parse(text);
  if (!url) return tessel::fail(std::string(kUrlError) + url.error());
  return url;
}

bool same_origin(const WebUrl& a, const WebUrl& b) {
  // URLs of other schemes carry no host from parse, so without the is_web tests any two with the
  // same scheme would count as one origin.
  return a.is_web() && b.is_web() && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace quarn
