// Pattern matching of the access scopes: path globs, URL patterns and
// parsed addresses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webshell {

// Glob over "/"-separated paths: "*" matches within one name (names that
// begin with a dot included), "?" one character of a name, "**" as a whole
// name any number of names, every other character itself.
bool path_glob_matches(std::string_view pattern, std::string_view path);

// Glob over a whole text: "*" matches any run of characters, "?" one.
bool text_glob_matches(std::string_view pattern, std::string_view text);

// An absolute address split as the HTTP client reads it. Addresses with
// characters that parsers read differently (white space, control
// characters, backslashes, "%" in the host) are not parsed.
struct ParsedUrl {
  std::string scheme;  // lower case
  std::string host;    // lower case, IPv6 literals with their brackets
  std::optional<int> port;
  std::string path;  // "/" when empty
};
std::optional<ParsedUrl> parse_url(std::string_view url);

// The default port of a scheme (80, 443), or nothing.
std::optional<int> default_port(std::string_view scheme);

// The loopback host by its name or by its IPv4 or IPv6 address (a parsed
// host: lower case, IPv6 in brackets).
bool is_loopback(std::string_view host);

// A URL pattern "scheme://host[:port][/path]": the scheme exact, the host a
// text glob (the host "localhost" also matches the loopback addresses), the port exact (without one, only the scheme's default port),
// the path a text glob (without one, any path); query and fragment are free.
// A pattern without "://" is a text glob over the whole address.
bool url_pattern_matches(std::string_view pattern, std::string_view url);

}  // namespace webshell
