// The HTTP plugin: the page's fetch, carried out by the shell's HTTP client.
// `fetch` checks the address against the command's scopes and answers a
// request id; `fetch_send` sends it and answers the head once redirects are
// followed, each redirect checked against the scopes again before it is
// sent; `fetch_read_body` answers the body piece by piece (an empty piece at
// its end); `fetch_cancel` and `fetch_cancel_body` stop a request. A request
// id serves only the window that made it.
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "http_rules.h"
#include "service_plugin.h"
#include "webshell/args.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

constexpr int kMaxRedirects = 20;
constexpr std::size_t kBodyPiece = 256 * 1024;

// One fetch from `fetch` until its body is read, failed or cancelled.
struct Fetch {
  std::string owner;  // the window that made it
  HttpRequest request;
  std::mutex lock;
  bool cancelled = false;
  bool sending = false;
  std::shared_ptr<HttpExchange> exchange;  // the hop on its way, then the one whose body is read
  bool answered = false;                   // the head reached the page

  // The hop to wait on, or nothing once the fetch was cancelled.
  std::shared_ptr<HttpExchange> begin_hop(HttpTransport& transport, const HttpRequest& hop) {
    std::lock_guard guard(lock);
    if (cancelled) return nullptr;
    exchange = transport.start(hop);
    return exchange;
  }
  void cancel() {
    std::shared_ptr<HttpExchange> current;
    {
      std::lock_guard guard(lock);
      cancelled = true;
      current = exchange;
    }
    if (current) current->cancel();
  }
  bool was_cancelled() {
    std::lock_guard guard(lock);
    return cancelled;
  }
};

Json headers_json(const std::vector<HttpHeader>& headers) {
  Json out = Json::array();
  for (const HttpHeader& header : headers) {
    // Like the browser, the page never sees the cookies the client keeps.
    std::string name = header.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "set-cookie" || name == "set-cookie2") continue;
    out.push_back(Json::array({header.name, header.value}));
  }
  return out;
}

std::optional<std::string> header_value(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const HttpHeader& header : headers) {
    if (header.name.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(header.name[i])) == name[i];
    if (same) return header.value;
  }
  return std::nullopt;
}

class HttpPlugin final : public ServicePlugin {
 public:
  explicit HttpPlugin(HttpTransportFactory factory) : factory_(std::move(factory)) {
    add("fetch", [this](PluginCall& call) { answer(call.invoke.reply, start(call)); });
    add("fetch_send", [this](PluginCall& call) { send(call); });
    add("fetch_read_body", [this](PluginCall& call) { read_body(call); });
    add("fetch_cancel", [this](PluginCall& call) { cancel(call); });
    add("fetch_cancel_body", [this](PluginCall& call) { cancel(call); });
  }
  std::string_view name() const override { return "http"; }

 private:
  // {method, url, headers: [[name, value]]}, as JSON or in front of the
  // request body in a framed raw body -> the request id.
  tessel::Result<Json> start(PluginCall& call) {
    Bytes body;
    auto named = named_arguments("fetch", call.invoke, body);
    if (!named) return std::move(named).take_error();
    HttpRequest request;
    std::optional<std::string> method;
    std::optional<Json> headers;
    std::string url;
    ArgReader args(*named);
    args.optional_text("method", method).text("url", url).optional_value("headers", headers);
    if (!args.ok()) return tessel::fail(args.error());
    request.method = http_rules::normalize_method(method.value_or("GET"));
    if (!http_rules::is_token(request.method)) return tessel::fail("fetch: " + request.method + " is not a method");
    auto canonical = http_rules::canonical_url(url);
    if (!canonical) return tessel::fail("fetch: " + canonical.error());
    request.url = *canonical;
    if (headers) {
      if (!headers->is_array()) return tessel::fail("fetch: headers must be a list of [name, value] pairs");
      for (const Json& pair : *headers) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
          return tessel::fail("fetch: headers must be a list of [name, value] pairs");
        HttpHeader header{pair[0].get<std::string>(), pair[1].get<std::string>()};
        if (!http_rules::is_token(header.name)) return tessel::fail("fetch: " + header.name + " is not a header name");
        if (!http_rules::is_header_value(header.value))
          return tessel::fail("fetch: the value of header " + header.name + " has a line break");
        if (http_rules::is_forbidden_request_header(header.name, header.value))
          return tessel::fail("fetch: the header " + header.name + " is set by the client, a page may not set it");
        request.headers.push_back(std::move(header));
      }
    }
    request.body = std::move(body);
    if (!call.access.url_in_scope(call.invoke.command, call.invoke.window_label, call.invoke.origin, request.url))
      return tessel::fail("fetch: " + request.url + " is not an allowed address");
    auto fetch = std::make_shared<Fetch>();
    fetch->owner = call.invoke.window_label;
    fetch->request = std::move(request);
    std::lock_guard guard(lock_);
    const std::uint64_t rid = ++last_rid_;
    fetches_.emplace(rid, std::move(fetch));
    return Json(rid);
  }

  // The fetch that `rid` names for the calling window.
  tessel::Result<std::shared_ptr<Fetch>> find(PluginCall& call, std::uint64_t& rid) {
    const std::string operation(call.command);
    std::int64_t id = 0;
    ArgReader args(call.invoke);
    if (!args.integer("rid", id).ok()) return tessel::fail(args.error());
    rid = static_cast<std::uint64_t>(id);
    std::lock_guard guard(lock_);
    auto it = fetches_.find(rid);
    if (it == fetches_.end() || it->second->owner != call.invoke.window_label)
      return tessel::fail(operation + ": there is no request " + std::to_string(id));
    return it->second;
  }

  void forget(std::uint64_t rid) {
    std::lock_guard guard(lock_);
    fetches_.erase(rid);
  }

  std::shared_ptr<HttpTransport> transport(const AccessChecker& access) {
    std::lock_guard guard(lock_);
    if (!transport_) {
      const std::string& data = access.folders().app_data;
      transport_ = factory_(HttpStore{data.empty() ? std::string() : data + "/cookies.txt"});
    }
    return transport_;
  }

  // {rid} -> {status, statusText, url, headers: [[name, value]]}.
  void send(PluginCall& call) {
    std::uint64_t rid = 0;
    auto found = find(call, rid);
    if (!found) return call.invoke.reply.reject(found.error());
    std::shared_ptr<Fetch> fetch = *found;
    {
      std::lock_guard guard(fetch->lock);
      if (fetch->sending)
        return call.invoke.reply.reject("fetch_send: the request " + std::to_string(rid) + " was sent already");
      fetch->sending = true;
    }
    call.runtime.spawn([this, &access = call.access, invoke = std::make_shared<Invoke>(call.invoke), fetch, rid] {
      auto head = follow(access, *invoke, *fetch);
      if (!head) forget(rid);
      answer(invoke->reply, head);
    });
  }

  tessel::Result<Json> follow(const AccessChecker& access, const Invoke& call, Fetch& fetch) {
    std::shared_ptr<HttpTransport> client = transport(access);
    HttpRequest hop = fetch.request;
    for (int redirects = 0;; ++redirects) {
      std::shared_ptr<HttpExchange> exchange = fetch.begin_hop(*client, hop);
      if (!exchange) return tessel::fail("fetch_send: the request was cancelled");
      auto head = exchange->send();
      if (fetch.was_cancelled()) return tessel::fail("fetch_send: the request was cancelled");
      if (!head) return tessel::fail("fetch_send: " + head.error());
      const auto location = header_value(head->headers, "location");
      if (!http_rules::is_redirect(head->status) || !location) {
        std::lock_guard guard(fetch.lock);
        fetch.answered = true;
        return Json{{"status", head->status},
                    {"statusText", head->status_text},
                    {"url", hop.url},
                    {"redirected", redirects > 0},
                    {"headers", headers_json(head->headers)}};
      }
      if (redirects == kMaxRedirects) return tessel::fail("fetch_send: too many redirects");
      exchange->cancel();
      auto next = http_rules::follow_redirect(hop, head->status, *location);
      if (!next) return tessel::fail("fetch_send: " + next.error());
      if (!access.url_in_scope(call.command, call.window_label, call.origin, next->url))
        return tessel::fail("fetch_send: the redirect to " + next->url + " is not an allowed address");
      hop = std::move(*next);
    }
  }

  // {rid} -> the next piece of the body, empty at its end.
  void read_body(PluginCall& call) {
    std::uint64_t rid = 0;
    auto found = find(call, rid);
    if (!found) return call.invoke.reply.reject(found.error());
    std::shared_ptr<Fetch> fetch = *found;
    std::shared_ptr<HttpExchange> exchange;
    {
      std::lock_guard guard(fetch->lock);
      if (!fetch->answered)
        return call.invoke.reply.reject("fetch_read_body: the request " + std::to_string(rid) + " has no answer yet");
      exchange = fetch->exchange;
    }
    call.runtime.spawn([this, reply = call.invoke.reply, fetch, exchange, rid] {
      auto piece = exchange->read(kBodyPiece);
      if (fetch->was_cancelled()) piece = tessel::fail("the request was cancelled");
      if (!piece || piece->empty()) forget(rid);
      if (!piece) return reply.reject("fetch_read_body: " + piece.error());
      reply.resolve_raw(std::move(*piece));
    });
  }

  // {rid}: an id that is gone already is no error, the request has stopped.
  void cancel(PluginCall& call) {
    std::int64_t id = 0;
    ArgReader args(call.invoke);
    if (!args.integer("rid", id).ok()) return call.invoke.reply.reject(args.error());
    std::shared_ptr<Fetch> fetch;
    {
      std::lock_guard guard(lock_);
      auto it = fetches_.find(static_cast<std::uint64_t>(id));
      if (it != fetches_.end() && it->second->owner == call.invoke.window_label) {
        fetch = it->second;
        fetches_.erase(it);
      }
    }
    if (fetch) fetch->cancel();
    call.invoke.reply.resolve(Json(nullptr));
  }

  HttpTransportFactory factory_;
  std::mutex lock_;
  std::shared_ptr<HttpTransport> transport_;
  std::uint64_t last_rid_ = 0;
  std::map<std::uint64_t, std::shared_ptr<Fetch>> fetches_;
};

}  // namespace

std::unique_ptr<Plugin> http_plugin(HttpTransportFactory transport) {
  return std::make_unique<HttpPlugin>(std::move(transport));
}

}  // namespace webshell
