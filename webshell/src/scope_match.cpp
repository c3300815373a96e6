// Glob and URL pattern matching for the access scopes.
#include "scope_match.h"
#include "lower_case.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace webshell {
namespace {

// Decides whether a path or an address fits a scope pattern. Paths are split at each slash and
// compared name by name, where "**" can span several names; a leading slash gives an empty first
// name, so "/a" becomes "" and "a" and an absolute pattern can't match a relative path. Addresses
// are parsed into lower-case scheme and host, port and path, and each part is compared separately.
// An address or port that doesn't parse makes such a pattern fail. One wildcard matcher serves
// both sides.
std::vector<std::string_view> split_names(std::string_view path) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// "*" and "?" within one text, no separators involved.
bool glob(std::string_view pattern, std::string_view text) {
  // `star` is the last "*" passed and `resume` the text position it currently reaches to. On a
  // mismatch the star takes one more character and matching restarts behind it: "a*c" on "abcc"
  // first pairs "c" with the third character, finds text left over, then retries with the fourth
  // and succeeds.
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Pattern left over here still needs text: "ab*" fits "ab", but "ab?" doesn't.
  return p == pattern.size();
}

bool names_match(const std::vector<std::string_view>& pattern, std::size_t p,
                 const std::vector<std::string_view>& names, std::size_t n) {
  if (p == pattern.size()) return n == names.size();
  if (pattern[p] == "**") {
    for (std::size_t k = n; k <= names.size(); ++k)
      if (names_match(pattern, p + 1, names, k)) return true;
    return false;
  }
  return n < names.size() && glob(pattern[p], names[n]) && names_match(pattern, p + 1, names, n + 1);
}

std::optional<int> parse_port(std::string_view digits) {
  // Five digits at most keep the sum far from overflowing an int; the range is checked at the end.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port > 65535) return std::nullopt;
  return port;
}

}  // namespace

// Names are compared as written: "." and ".." aren't resolved here, so the path should already be
// in normal form.
bool path_glob_matches(std::string_view pattern, std::string_view path) {
  return names_match(split_names(pattern), 0, split_names(path), 0);
}

bool text_glob_matches(std::string_view pattern, std::string_view text) { return glob(pattern, text); }

std::optional<int> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

std::optional<ParsedUrl> parse_url(std::string_view url) {
  // Control characters, spaces, DEL and backslashes fail the whole address before it is split;
  // bytes above 0x7f pass.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f || c == '\\') return std::nullopt;
  const auto colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  ParsedUrl out;
  out.scheme = lower_case(url.substr(0, colon));
  for (char c : out.scheme)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
  std::string_view rest = url.substr(colon + 3);
  const auto authority_end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authority_end);
  std::string_view tail = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
  // User information is dropped up to the last "@", so "a@b@h" leaves the host "h".
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
  std::string_view host = authority;
  // A bracketed IPv6 host contains colons of its own, so it is cut at "]" before a port is looked
  // for. The brackets stay part of the host, the form is_loopback expects.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':' || !(out.port = parse_port(after.substr(1)))) return std::nullopt;
    }
  } else if (const auto port_at = authority.rfind(':'); port_at != std::string_view::npos) {
    host = authority.substr(0, port_at);
    // A colon with no digits after it fails too, since parse_port refuses empty text.
    if (!(out.port = parse_port(authority.substr(port_at + 1)))) return std::nullopt;
  }
  if (host.empty() || host.find('%') != std::string_view::npos) return std::nullopt;
  out.host = lower_case(host);
  if (out.port && out.port == default_port(out.scheme)) out.port.reset();
  const auto path_end = tail.find_first_of("?#");
  const std::string_view path = tail.substr(0, path_end);
  out.path.assign(path.empty() ? std::string_view("/") : path);
  return out;
}

bool is_loopback(std::string_view host) { return host == "localhost" || host == "127.0.0.1" || host == "[::1]"; }

bool url_pattern_matches(std::string_view pattern, std::string_view url) {
  // A pattern without "://" is matched against the whole address, case included, which suits forms
  // such as "mailto:*".
  if (pattern.find("://") == std::string_view::npos) return glob(pattern, url);
  const auto colon = pattern.find("://");
  const std::string scheme = lower_case(pattern.substr(0, colon));
  std::string_view rest = pattern.substr(colon + 3);
  const auto slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  const std::optional<std::string_view> path_pattern =
      slash == std::string_view::npos ? std::nullopt : std::optional<std::string_view>(rest.substr(slash));
  std::string_view host_pattern = authority;
  int port = -1;  // the scheme's default port
  // A colon with "]" after it belongs to an IPv6 host such as "[::1]" and doesn't start a port.
  if (const auto port_at = authority.rfind(':');
      port_at != std::string_view::npos && authority.find(']', port_at) == std::string_view::npos) {
    host_pattern = authority.substr(0, port_at);
    const auto given = parse_port(authority.substr(port_at + 1));
    if (!given) return false;
    if (*given != default_port(scheme)) port = *given;
  }
  const auto parsed = parse_url(url);
  if (!parsed || parsed->scheme != scheme || parsed->port.value_or(-1) != port) return false;
  if (!glob(lower_case(host_pattern), parsed->host) && !(lower_case(host_pattern) == "localhost" && is_loopback(parsed->host)))
    return false;
  return !path_pattern || glob(*path_pattern, parsed->path);
}

}  // namespace webshell
