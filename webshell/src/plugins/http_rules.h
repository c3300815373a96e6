// The rules of the HTTP plugin that need no network: addresses in the one
// form that both the scope check and the client read, the browser's rules
// for following a redirect, well-formed methods and headers, and the proxies
// that the environment names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/result.h"
#include "webshell/host_backends.h"

namespace webshell::http_rules {

// The address as a URI parser reads and writes it again; only "http" and
// "https" addresses with a host pass.
tessel::Result<std::string> canonical_url(std::string_view url);

bool is_redirect(int status);

// The request that follows a redirect of `status` to `location` (relative to
// the current address): 303 turns every method but HEAD into GET, 301 and
// 302 turn POST into GET, and a GET loses the body and its content headers;
// a request to another origin loses its Authorization header.
tessel::Result<HttpRequest> follow_redirect(const HttpRequest& current, int status, std::string_view location);

// A method or header name: a token of RFC 9110.
bool is_token(std::string_view text);
// A header value: no line breaks, no NUL.
bool is_header_value(std::string_view text);

// A header that a browser's fetch does not let a page set: the ones the
// client owns (Host, Connection, Content-Length, Transfer-Encoding, Cookie,
// which the cookie store sets, and the rest of that list), any "Proxy-" or
// "Sec-" header, and the method overrides that name CONNECT, TRACE or TRACK.
bool is_forbidden_request_header(std::string_view name, std::string_view value);

// The browser normalises these methods to upper case.
std::string normalize_method(std::string method);

// Proxies from the environment, as curl reads it: http_proxy (lower case
// only), https_proxy or HTTPS_PROXY, all_proxy or ALL_PROXY, no_proxy or
// NO_PROXY. Addresses without a scheme get "http://". The loopback names
// never go through a proxy.
struct ProxySettings {
  std::optional<std::string> http;
  std::optional<std::string> https;
  std::optional<std::string> all;
  std::vector<std::string> ignore_hosts;
};
// Nothing when the environment names no proxy: the system's settings apply.
std::optional<ProxySettings> proxies_from_environment(const std::function<const char*(const char*)>& getenv);

}  // namespace webshell::http_rules
