// Absolute URLs parsed as the WHATWG URL Standard parses them, as far as the
// help windows need them: the scheme of any URL, and the host, port and
// origin of http and https URLs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tessel/result.h"

namespace quarn {

struct WebUrl {
  std::string scheme;  // lower case, without the ':'
  // http and https only: the host in its serialized parsed form (a domain
  // in lower-case ASCII, an IPv4 address in dotted decimal, an IPv6 address
  // compressed in brackets) and the port, nothing for the scheme's default.
  std::string host;
  std::optional<std::uint16_t> port;

  bool is_web() const { return scheme == "http" || scheme == "https"; }
};

// Parses an absolute URL; the error says what is wrong with it. URLs of
// other schemes than http and https keep only their scheme.
tessel::Result<WebUrl> parse_web_url(std::string_view text);

// Whether two http or https URLs have the same origin: scheme, host and
// port (a missing port counts as the scheme's default) are equal.
bool same_origin(const WebUrl& a, const WebUrl& b);

}  // namespace quarn
