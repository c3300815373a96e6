// HTTP rules without the network.
#include "http_rules.h"
#include "../lower_case.h"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace webshell::http_rules {
namespace {

// Decides what the HTTP plugin may send and where, without keeping any state between calls. A new
// fetch passes normalize_method, is_token, canonical_url and the header checks before its address
// is matched against the scopes. Each redirect then goes through follow_redirect, which builds the
// next hop from the current one and puts the target through canonical_url again, so the scope
// check and the client read the same text. Proxy settings stand apart and come from the getenv
// function that the caller passes in.
struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};
using UriPtr = std::unique_ptr<GUri, UriDeleter>;

struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

std::optional<Origin> origin_of(const std::string& url) {
  // Scheme normalisation fills in the default port, so an https address without a port and one
  // with :443 count as the same origin.
  UriPtr uri(
      g_uri_parse(url.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_SCHEME_NORMALIZE), nullptr));
  if (!uri) return std::nullopt;
  const char* host = g_uri_get_host(uri.get());
  return Origin{lower_case(g_uri_get_scheme(uri.get())), lower_case(host != nullptr ? host : ""), g_uri_get_port(uri.get())};
}

std::string text_of(const UriPtr& uri) {
  char* text = g_uri_to_string(uri.get());
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

// Only the header's own name is lowered, so `name` must be given in lower case; the same holds for
// drop_header.
bool has_header(const HttpRequest& request, std::string_view name) {
  return std::any_of(request.headers.begin(), request.headers.end(),
                     [&](const HttpHeader& h) { return lower_case(h.name) == name; });
}

void drop_header(HttpRequest& request, std::string_view name) {
  std::erase_if(request.headers, [&](const HttpHeader& h) { return lower_case(h.name) == name; });
}

// The first name with a non-empty value wins. An empty variable counts as unset, so an empty
// https_proxy still lets HTTPS_PROXY be read.
std::optional<std::string> variable(const std::function<const char*(const char*)>& getenv,
                                    std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = getenv(name);
    if (value != nullptr && *value != '\0') return std::string(value);
  }
  return std::nullopt;
}

std::string with_scheme(std::string address) {
  if (address.find("://") == std::string::npos) address = "http://" + address;
  return address;
}

}  // namespace

tessel::Result<std::string> canonical_url(std::string_view url) {
  GError* error = nullptr;
  const std::string text(url);
  // The encoded flag keeps percent escapes as they were written, so a %2F in a path does not turn
  // into a separator when the address is written out again.
  UriPtr uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &error));
  if (!uri) {
    std::string message = error != nullptr ? error->message : "not an address";
    if (error != nullptr) g_error_free(error);
    return tessel::fail(text + " is not a valid address: " + message);
  }
  const std::string scheme = lower_case(g_uri_get_scheme(uri.get()));
  if (scheme != "http" && scheme != "https") return tessel::fail(text + " is not an http or https address");
  const char* host = g_uri_get_host(uri.get());
  if (host == nullptr || *host == '\0') return tessel::fail(text + " has no host");
  return text_of(uri);
}

bool is_redirect(int status) {
  // Any other status, 304 for example, goes to the page as the final answer even if it carries a
  // Location header.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

tessel::Result<HttpRequest> follow_redirect(const HttpRequest& current, int status, std::string_view location) {
  GError* error = nullptr;
  const std::string target(location);
  // Relative targets are resolved against the current hop, not the first address: "c" seen from
  // /a/b gives /a/c.
  char* resolved = g_uri_resolve_relative(current.url.c_str(), target.c_str(), G_URI_FLAGS_ENCODED, &error);
  if (resolved == nullptr) {
    std::string message = error != nullptr ? error->message : "not an address";
    if (error != nullptr) g_error_free(error);
    return tessel::fail("the redirect to " + target + " is not a valid address: " + message);
  }
  std::string absolute = resolved;
  g_free(resolved);
  // The fragment stays with the page, it is never sent.
  if (const auto hash = absolute.find('#'); hash != std::string::npos) absolute.resize(hash);
  // A redirect can name any scheme, so the target must pass the same test as a page's address; one
  // to ftp fails here.
  auto next_url = canonical_url(absolute);
  if (!next_url) return tessel::fail("the redirect to " + next_url.error());
  // Starting from a copy means that whatever is not changed below carries over: a 307 or 308
  // repeats the method, the body and the headers.
  HttpRequest next = current;
  next.url = *next_url;
  // A PUT answered with 302 stays a PUT and keeps its body, while a POST becomes a GET. The
  // comparison is case-sensitive and relies on normalize_method having turned "post" into "POST".
  const bool to_get =
      (status == 303 && current.method != "HEAD") || ((status == 301 || status == 302) && current.method == "POST");
  if (to_get) {
    next.method = "GET";
    next.body.clear();
    // These headers describe the body just cleared; left in place, they would announce content
    // that the GET does not carry.
    for (const char* name :
         {"content-type", "content-length", "content-encoding", "content-language", "content-location"})
      drop_header(next, name);
  }
  // The comparison is between neighbouring hops. As each hop is built from the last, a dropped
  // header does not come back when a later redirect returns to the first origin.
  if (has_header(next, "authorization") && origin_of(current.url) != origin_of(next.url))
    drop_header(next, "authorization");
  return next;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  // Taken as unsigned char because std::isalnum is undefined for negative values, which bytes
  // above 127 can give as plain char.
  for (unsigned char c : text) {
    if (std::isalnum(c)) continue;
    if (std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) == std::string_view::npos) return false;
  }
  return true;
}

bool is_header_value(std::string_view text) {
  // The explicit length 3 keeps the NUL in the set; a view made from the bare literal would end
  // before it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool is_forbidden_request_header(std::string_view name, std::string_view value) {
  const std::string key = lower_case(name);
  for (const char* forbidden :
       {"accept-charset", "accept-encoding", "access-control-request-headers", "access-control-request-method",
        "connection", "content-length", "cookie", "cookie2", "date", "dnt", "expect", "host", "keep-alive", "origin",
        "referer", "set-cookie", "te", "trailer", "transfer-encoding", "upgrade", "via"})
    if (key == forbidden) return true;
  if (key.starts_with("proxy-") || key.starts_with("sec-")) return true;
  if (key != "x-http-method" && key != "x-http-method-override" && key != "x-method-override") return false;
  // The value is a list of methods; one forbidden method forbids it.
  std::string_view rest = value;
  // For "GET, Trace" the first item passes, the second is trimmed and lowered to "trace" and
  // forbids the header. The last item has no comma after it and ends the loop.
  while (true) {
    const auto comma = rest.find(',');
    std::string_view item = rest.substr(0, comma);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    const std::string method = lower_case(item);
    if (method == "connect" || method == "trace" || method == "track") return true;
    if (comma == std::string_view::npos) return false;
    rest = rest.substr(comma + 1);
  }
}

std::string normalize_method(std::string method) {
  const std::string upper = [&] {
    std::string out = method;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
  }();
  // "post" becomes "POST", but "patch" is not in the list and is sent just as the page wrote it.
  for (const char* known : {"DELETE", "GET", "HEAD", "OPTIONS", "POST", "PUT"})
    if (upper == known) return upper;
  return method;
}

std::optional<ProxySettings> proxies_from_environment(const std::function<const char*(const char*)>& getenv) {
  ProxySettings settings;
  if (auto http = variable(getenv, {"http_proxy"})) settings.http = with_scheme(*http);
  if (auto https = variable(getenv, {"https_proxy", "HTTPS_PROXY"})) settings.https = with_scheme(*https);
  if (auto all = variable(getenv, {"all_proxy", "ALL_PROXY"})) settings.all = with_scheme(*all);
  // Checked before no_proxy is read, so no_proxy without any proxy variable has no effect.
  if (!settings.http && !settings.https && !settings.all) return std::nullopt;
  settings.ignore_hosts = {"localhost", "127.0.0.0/8", "::1"};
  if (auto skip = variable(getenv, {"no_proxy", "NO_PROXY"})) {
    std::string_view list = *skip;
    while (!list.empty()) {
      const auto comma = list.find(',');
      std::string_view entry = list.substr(0, comma);
      // The list moves past the comma before the entry is trimmed, so each turn shortens it and
      // the loop ends.
      list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
      while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front()))) entry.remove_prefix(1);
      while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back()))) entry.remove_suffix(1);
      // A lone "*" drops every proxy found above. The result is a value without addresses and not
      // nullopt, which would bring the system's settings back.
      if (entry == "*") return ProxySettings{{}, {}, {}, {}};
      if (!entry.empty()) settings.ignore_hosts.emplace_back(entry);
    }
  }
  return settings;
}

}  // namespace webshell::http_rules
