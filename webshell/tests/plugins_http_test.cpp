// The HTTP plugin on libsoup against a server that the test starts on
// 127.0.0.1, with the HTTP scopes widened to that server: status, headers,
// JSON and binary bodies, redirects inside and outside the scope, a
// cancelled body, the cookie store; and the rules that need no network.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "call_support.h"
#include "fake_runtime.h"
#include "plugin_answer.h"
#include "http_test_server.h"
#include "plugins/http_rules.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::ServerRequest;
using testing::ServerResponse;

// Each path of this handler is one fixed case for the plugin to meet. A request takes several
// commands: "fetch" checks it and returns an id, "fetch_send" sends it and returns status and
// headers, and "fetch_read_body" returns pieces until an empty one, after which the id is gone.
// The server's hit counts show whether a refused or cancelled request went out all the same. The
// HttpRules tests at the end call the rule functions directly and use neither the server nor the
// fixture.
ServerResponse route(const ServerRequest& request, int port) {
  const std::string self = "http://127.0.0.1:" + std::to_string(port);
  if (request.path == "/ping") return {200, "OK", {{"Content-Type", "text/plain"}}, "pong"};
  if (request.path == "/json")
    return {200, "OK", {{"Content-Type", "application/json"}, {"X-Test", "yes"}}, R"({"a":[1,2],"s":"Grüße"})"};
  if (request.path == "/bin") {
    std::string bytes;
    // All 256 byte values, four times over, so a body treated as text or cut at a zero byte would
    // show.
    for (int i = 0; i < 1024; ++i) bytes += static_cast<char>(i & 255);
    return {200, "OK", {{"Content-Type", "application/octet-stream"}}, bytes};
  }
  if (request.path == "/echo") {
    // The method and the content type go back as headers, so a test can see what reached the
    // server after redirects and normalization.
    const auto type = request.headers.find("content-type");
    return {201,
            "Created",
            {{"Content-Type", type != request.headers.end() ? type->second : "none"}, {"X-Method", request.method}},
            request.body};
  }
  if (request.path == "/missing") return {404, "Not Found", {}, "missing"};
  if (request.path == "/redirect-in") return {302, "Found", {{"Location", "/json"}}, ""};
  if (request.path == "/see-other") return {303, "See Other", {{"Location", self + "/echo"}}, ""};
  if (request.path == "/redirect-out")
    return {302, "Found", {{"Location", "http://localhost:" + std::to_string(port) + "/secret"}}, ""};
  if (request.path == "/loop") return {302, "Found", {{"Location", "/loop"}}, ""};
  // The last value is hold_open: the five bytes arrive and the connection then stays silent.
  if (request.path == "/slow") return {200, "OK", {{"Content-Type", "text/plain"}}, "first", true};
  // Max-Age gives the cookie an expiry. Without one it would be a session cookie, which a client
  // need not keep between runs.
  if (request.path == "/login") return {200, "OK", {{"Set-Cookie", "session=abc; Path=/; Max-Age=3600"}}, "in"};
  if (request.path == "/whoami") {
    const auto cookie = request.headers.find("cookie");
    return {200, "OK", {}, cookie != request.headers.end() ? cookie->second : "nobody"};
  }
  // A mistyped path shows up as status 500 with its name, which no test expects.
  return {500, "Server Error", {}, "unknown path " + request.path};
}

class HttpPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() / ("quarn-http-test-" + std::to_string(::getpid()));
    fs::remove_all(data_);
    // The application's own rules are copied and then widened, for the HTTP commands only, by the
    // address with the port of this run. Everything else stays as the application has it.
    app::AccessRules rules = app::access_rules();
    for (app::Capability& capability : rules.capabilities)
      for (app::CommandScope& scope : capability.scopes)
        if (scope.command.starts_with("plugin:http|"))
          scope.allow.push_back({"", "http://127.0.0.1:" + std::to_string(server_.port()) + "/*", ""});
    // Only the data folder is filled in; the cookie test looks for its file there.
    access_ = std::make_unique<AccessChecker>(rules, ScopeFolders{"", "", "", (data_ / "app").string()});
  }
  void TearDown() override {
    // The client goes before its data folder, so it is no longer there to write into a folder
    // being removed.
    plugin_.reset();
    fs::remove_all(data_);
  }

  Answer send(const std::string& command, InvokeBody body, const std::string& window = "main") {
    return testing::send_command(*plugin_, runtime_, *access_, command, std::move(body), window);
  }
  Answer call(const std::string& command, const Json& body, const std::string& window = "main") {
    return send(command, InvokeBody(body), window);
  }

  // fetch and fetch_send: the head, or the rejection.
  Answer fetch(const Json& request, std::uint64_t* rid_out = nullptr) {
    const Answer started = call("fetch", request);
    // A refusal at the first step is returned as it is, so callers can compare texts from either
    // command; the prefix "fetch:" or "fetch_send:" tells which one refused.
    if (!started.json) return started;
    const std::uint64_t rid = started.json->get<std::uint64_t>();
    if (rid_out != nullptr) *rid_out = rid;
    return call("fetch_send", {{"rid", rid}});
  }

  // Reads to the empty piece that marks the end, which also releases the request. The limit of
  // 1000 pieces keeps a reply that never ends from hanging the test.
  std::string body_of(std::uint64_t rid) {
    std::string body;
    for (int pieces = 0; pieces < 1000; ++pieces) {
      const Answer piece = call("fetch_read_body", {{"rid", rid}});
      EXPECT_TRUE(piece.raw) << piece.rejection.value_or("");
      if (!piece.raw || piece.raw->empty()) break;
      body.append(piece.raw->begin(), piece.raw->end());
    }
    return body;
  }

  static std::string header(const Json& head, const std::string& name) {
    // The name is compared exactly, upper and lower case included, and the first match wins.
    for (const Json& pair : head["headers"])
      if (pair[0].get<std::string>() == name) return pair[1].get<std::string>();
    return "<none>";
  }

  // The handler asks for the port only when a request comes in, by which time the constructor has
  // set it. As the first member the server is destroyed last, after the plugin that talks to it.
  testing::TestServer server_{[this](const ServerRequest& request) { return route(request, server_.port()); }};
  fs::path data_;
  testing::FakeRuntime runtime_;
  std::unique_ptr<AccessChecker> access_;
  std::unique_ptr<Plugin> plugin_ = http_plugin();
};

TEST_F(HttpPlugin, AnswersStatusHeadersAndBodies) {
  std::uint64_t rid = 0;
  Answer head = fetch({{"url", server_.url("/json")}}, &rid);
  ASSERT_TRUE(head.json) << head.rejection.value_or("");
  EXPECT_EQ((*head.json)["status"], 200);
  EXPECT_EQ((*head.json)["statusText"], "OK");
  EXPECT_EQ((*head.json)["url"], server_.url("/json"));
  EXPECT_EQ((*head.json)["redirected"], false);
  EXPECT_EQ(header(*head.json, "X-Test"), "yes");
  EXPECT_EQ(Json::parse(body_of(rid)), Json::parse(R"({"a":[1,2],"s":"Grüße"})"));
  EXPECT_TRUE(call("fetch_read_body", {{"rid", rid}}).rejection) << "the request is gone after its body";

  head = fetch({{"url", server_.url("/bin")}}, &rid);
  ASSERT_TRUE(head.json);
  const std::string bytes = body_of(rid);
  ASSERT_EQ(bytes.size(), 1024u);
  // The cast to unsigned matters: bytes from 128 up would be negative as plain char and never
  // equal i & 255.
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(static_cast<unsigned char>(bytes[i]), i & 255);

  // A 404 is an answer like any other, with a head and a body; only a request that gets no answer
  // is rejected.
  head = fetch({{"url", server_.url("/missing")}}, &rid);
  ASSERT_TRUE(head.json);
  EXPECT_EQ((*head.json)["status"], 404);
  EXPECT_EQ(body_of(rid), "missing");

  // A body travels in a framed raw body behind the named arguments.
  const std::string args = Json{{"method", "post"},
                                {"url", server_.url("/echo")},
                                {"headers", Json::array({Json::array({"Content-Type", "application/json"})})}}
                               .dump();
  // One length byte is enough because these arguments are shorter than 256 bytes; the other three
  // bytes of the length stay zero.
  Bytes framed{static_cast<std::uint8_t>(args.size()), 0, 0, 0};
  framed.insert(framed.end(), args.begin(), args.end());
  const std::string sent = R"({"plan":"a.qzf"})";
  framed.insert(framed.end(), sent.begin(), sent.end());
  const Answer started = send("fetch", InvokeBody(framed));
  ASSERT_TRUE(started.json) << started.rejection.value_or("");
  rid = started.json->get<std::uint64_t>();
  head = call("fetch_send", {{"rid", rid}});
  ASSERT_TRUE(head.json) << head.rejection.value_or("");
  EXPECT_EQ((*head.json)["status"], 201);
  // The page wrote "post" in lower case.
  EXPECT_EQ(header(*head.json, "X-Method"), "POST");
  EXPECT_EQ(header(*head.json, "Content-Type"), "application/json");
  EXPECT_EQ(body_of(rid), sent);
}

TEST_F(HttpPlugin, FollowsRedirectsInsideTheScopeAndRefusesTheOthers) {
  std::uint64_t rid = 0;
  Answer head = fetch({{"url", server_.url("/redirect-in")}}, &rid);
  ASSERT_TRUE(head.json) << head.rejection.value_or("");
  // The reported address is the one that answered last, not the one asked for.
  EXPECT_EQ((*head.json)["url"], server_.url("/json"));
  EXPECT_EQ((*head.json)["redirected"], true);
  EXPECT_EQ(Json::parse(body_of(rid))["s"], "Grüße");

  head = fetch({{"method", "POST"}, {"url", server_.url("/see-other")}}, &rid);
  ASSERT_TRUE(head.json);
  // A 303 turns the POST into a GET, and /echo reports the method that arrived.
  EXPECT_EQ(header(*head.json, "X-Method"), "GET");
  body_of(rid);

  // localhost is the same server, but not an address of the scope: the
  // redirect is refused before anything is sent there.
  head = fetch({{"url", server_.url("/redirect-out")}});
  EXPECT_EQ(head.rejection, "fetch_send: the redirect to http://localhost:" + std::to_string(server_.port()) +
                                "/secret is not an allowed address");
  EXPECT_EQ(server_.hits("/secret"), 0);

  EXPECT_EQ(fetch({{"url", server_.url("/loop")}}).rejection, "fetch_send: too many redirects");
  // The first request and 20 followed redirects make 21; the redirect in the last answer is the
  // one refused.
  EXPECT_EQ(server_.hits("/loop"), 21);
}

TEST_F(HttpPlugin, ACancelledBodyStopsTheReadInProgress) {
  std::uint64_t rid = 0;
  const Answer head = fetch({{"url", server_.url("/slow")}}, &rid);
  ASSERT_TRUE(head.json) << head.rejection.value_or("");
  // The server announced 1000005 bytes and sent five. The read must return what has arrived and
  // not wait to fill a larger piece.
  const Answer first = call("fetch_read_body", {{"rid", rid}});
  ASSERT_TRUE(first.raw);
  EXPECT_EQ(std::string(first.raw->begin(), first.raw->end()), "first");

  // The next read waits for data that never comes, until the page cancels.
  auto sink = std::make_shared<testing::RecordingSink>();
  // Built by hand because send_command() also runs the queued work, and this read would then block
  // the test's own thread before it could cancel.
  Invoke invoke{"plugin:http|fetch_read_body", InvokeBody(Json{{"rid", rid}}), "main", "quarn://localhost",
                Reply(sink)};
  PluginCall read{runtime_, *access_, "fetch_read_body", invoke};
  ASSERT_TRUE(plugin_->handle(read));
  // Runs the queued read on a second thread, where it blocks until the cancel below.
  std::thread reader([this] { runtime_.run_tasks(); });
  // Gives the read time to start waiting, so that the cancel meets a read in progress and not one
  // still queued.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(sink->raw || sink->rejection) << "the read waits";
  auto cancel_sink = std::make_shared<testing::RecordingSink>();
  Invoke cancel{"plugin:http|fetch_cancel_body", InvokeBody(Json{{"rid", rid}}), "main", "quarn://localhost",
                Reply(cancel_sink)};
  PluginCall cancel_call{runtime_, *access_, "fetch_cancel_body", cancel};
  // The cancel goes in while the other thread is still blocked. If it did not wake the read, the
  // join below would never return.
  ASSERT_TRUE(plugin_->handle(cancel_call));
  reader.join();
  // The reply is JSON null, which differs from an empty optional, that is, from no reply at all.
  EXPECT_EQ(cancel_sink->json, Json(nullptr));
  EXPECT_EQ(sink->rejection, "fetch_read_body: the request was cancelled");
  EXPECT_EQ(call("fetch_read_body", {{"rid", rid}}).rejection,
            "fetch_read_body: there is no request " + std::to_string(rid));
  // Cancelling what is gone already is no error.
  EXPECT_EQ(call("fetch_cancel", {{"rid", rid}}).json, Json(nullptr));

  // A request cancelled before it was sent is not sent.
  const Answer started = call("fetch", {{"url", server_.url("/ping")}});
  ASSERT_TRUE(started.json);
  // At this point the request has only been checked and given an id, so there is no connection to
  // break off.
  call("fetch_cancel", {{"rid", *started.json}});
  EXPECT_TRUE(call("fetch_send", {{"rid", *started.json}}).rejection);
  EXPECT_EQ(server_.hits("/ping"), 0);
}

TEST_F(HttpPlugin, CookiesAreKeptInTheDataFolderAcrossRuns) {
  std::uint64_t rid = 0;
  ASSERT_TRUE(fetch({{"url", server_.url("/login")}}, &rid).json);
  EXPECT_EQ(body_of(rid), "in");
  ASSERT_TRUE(fetch({{"url", server_.url("/whoami")}}, &rid).json);
  // The cookie from /login came back to the server by itself; the test set no header.
  EXPECT_EQ(body_of(rid), "session=abc");

  // A new client reads the store that the first one wrote.
  plugin_ = http_plugin();
  const fs::path jar = data_ / "app" / "cookies.txt";
  // Readable and writable by the owner alone, since the file holds session cookies.
  EXPECT_EQ(fs::status(jar).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(jar);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()).find("session"),
            std::string::npos);
  ASSERT_TRUE(fetch({{"url", server_.url("/whoami")}}, &rid).json);
  // This plugin object has never called /login, so the cookie can only come from the file.
  EXPECT_EQ(body_of(rid), "session=abc");
}

TEST_F(HttpPlugin, RefusesBadRequestsWithATextThatNamesTheCommand) {
  struct Case {
    Json request;
    std::string text;
  };
  const std::string ping = server_.url("/ping");
  // Every request but the first three uses an address that is allowed, so the fault named in the
  // text is the only reason to refuse. The forbidden cookie header stands second and in lower
  // case, which shows that the whole list is checked and that case does not matter. An empty text
  // marks the case whose message is only compared at its start.
  const Case cases[] = {
      {{{"url", "http://localhost:" + std::to_string(server_.port()) + "/ping"}},
       "fetch: http://localhost:" + std::to_string(server_.port()) + "/ping is not an allowed address"},
      {{{"url", "ftp://127.0.0.1/x"}}, "fetch: ftp://127.0.0.1/x is not an http or https address"},
      {{{"url", "no address"}}, ""},
      {{{"url", ping}, {"method", "GE T"}}, "fetch: GE T is not a method"},
      {{{"url", ping}, {"headers", Json::array({Json::array({"X-A", "1\r\nHost: evil"})})}},
       "fetch: the value of header X-A has a line break"},
      {{{"url", ping}, {"headers", Json::array({Json::array({"Bad Name", "1"})})}},
       "fetch: Bad Name is not a header name"},
      {{{"url", ping}, {"headers", Json::array({Json::array({"only-name"})})}},
       "fetch: headers must be a list of [name, value] pairs"},
      {{{"url", ping}, {"headers", Json::array({Json::array({"Host", "evil.example"})})}},
       "fetch: the header Host is set by the client, a page may not set it"},
      {{{"url", ping}, {"headers", Json::array({Json::array({"X-A", "1"}), Json::array({"cookie", "session=x"})})}},
       "fetch: the header cookie is set by the client, a page may not set it"},
      {{{"url", ping}, {"headers", Json::array({Json::array({"Transfer-Encoding", "chunked"})})}},
       "fetch: the header Transfer-Encoding is set by the client, a page may not set it"},
  };
  for (const Case& c : cases) {
    const std::string text = call("fetch", c.request).rejection.value_or("<not refused>");
    if (c.text.empty())
      EXPECT_TRUE(text.starts_with("fetch: no address is not a valid address")) << text;
    else
      EXPECT_EQ(text, c.text);
  }
  // All the refusals came before anything was sent.
  EXPECT_EQ(server_.hits("/ping"), 0);

  // A request id serves only the window that made it.
  const Answer started = call("fetch", {{"url", ping}});
  ASSERT_TRUE(started.json);
  // The text is the same as for an id that does not exist, so another window does not learn that
  // the request is there.
  EXPECT_EQ(call("fetch_send", {{"rid", *started.json}}, "tab-1").rejection,
            "fetch_send: there is no request " + started.json->dump());
  // The failed attempt from the other window has not used up the request: it still exists and
  // waits to be sent.
  EXPECT_EQ(call("fetch_read_body", {{"rid", *started.json}}).rejection,
            "fetch_read_body: the request " + started.json->dump() + " has no answer yet");

  // A server that is not there.
  app::AccessRules rules = app::access_rules();
  // A server that is started and destroyed at once yields a port that was free a moment ago and
  // that nothing listens on now.
  const int closed_port = [] {
    testing::TestServer gone([](const ServerRequest&) { return ServerResponse{}; });
    return gone.port();
  }();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (app::Capability& capability : rules.capabilities)
    for (app::CommandScope& scope : capability.scopes)
      if (scope.command.starts_with("plugin:http|"))
        scope.allow.push_back({"", "http://127.0.0.1:" + std::to_string(closed_port) + "/*", ""});
  // The closed port has to be in the scope; otherwise "fetch" would refuse the address and no
  // connection would be tried.
  access_ = std::make_unique<AccessChecker>(rules, ScopeFolders{"", "", "", (data_ / "app").string()});
  const std::string text =
      fetch({{"url", "http://127.0.0.1:" + std::to_string(closed_port) + "/x"}}).rejection.value_or("");
  EXPECT_TRUE(text.starts_with("fetch_send: ")) << text;
  // Matches both "Connect" and "connect", since the wording comes from below the plugin.
  EXPECT_NE(text.find("onnect"), std::string::npos) << text;
}

TEST(HttpRules, RedirectsChangeMethodBodyAndCredentialsAsTheBrowserDoes) {
  // A POST with a body and credentials, so each case can show which of the three survives the
  // redirect.
  const HttpRequest post{"POST",
                         "https://a.example/x/y?q=1",
                         {{"Authorization", "Bearer t"}, {"Content-Type", "text/plain"}},
                         Bytes{1, 2}};
  struct Case {
    int status;
    std::string location;
    std::string method;
    std::string url;
    bool body;
    bool authorization;
  };
  // The statuses 301, 302 and 303 turn the POST into a GET without a body, while 307 and 308
  // repeat it whole. "z#frag" resolves against /x/y to /x/z and loses its fragment. Credentials
  // stay only with the same origin: another host drops them, and so does port 444 in place of the
  // default 443.
  const Case cases[] = {
      {301, "/z", "GET", "https://a.example/z", false, true},
      {302, "z#frag", "GET", "https://a.example/x/z", false, true},
      {303, "https://a.example/z", "GET", "https://a.example/z", false, true},
      {307, "https://b.example/z", "POST", "https://b.example/z", true, false},
      {308, "//a.example:444/z", "POST", "https://a.example:444/z", true, false},
  };
  for (const Case& c : cases) {
    auto next = http_rules::follow_redirect(post, c.status, c.location);
    ASSERT_TRUE(next) << next.error();
    EXPECT_EQ(next->method, c.method) << c.status;
    EXPECT_EQ(next->url, c.url) << c.status;
    EXPECT_EQ(!next->body.empty(), c.body) << c.status;
    const bool has_authorization = std::any_of(next->headers.begin(), next->headers.end(),
                                               [](const HttpHeader& h) { return h.name == "Authorization"; });
    EXPECT_EQ(has_authorization, c.authorization) << c.status;
  }
  const HttpRequest head{"HEAD", "https://a.example/", {}, {}};
  // HEAD is kept on a 303, since a GET would bring a body that was not asked for.
  EXPECT_EQ(http_rules::follow_redirect(head, 303, "/b")->method, "HEAD");
  EXPECT_FALSE(http_rules::follow_redirect(head, 302, "ftp://a.example/"));
  // Only some methods are put in upper case, as browsers do it; "patch" is not one of them and
  // stays as written.
  EXPECT_EQ(http_rules::normalize_method("patch"), "patch");
  EXPECT_EQ(http_rules::normalize_method("delete"), "DELETE");
}

TEST(HttpRules, RequestHeadersThatABrowsersFetchForbids) {
  struct Case {
    const char* name;
    const char* value;
    bool forbidden;
  };
  // Names match whole and in any case, apart from the prefixes "Proxy-" and "Sec-": "Proxyish"
  // lacks the hyphen and passes. The method-override headers depend on their value, which is split
  // at commas, trimmed and compared in any case, so "get, Connect" and " track " are forbidden
  // while PUT is allowed.
  const Case cases[] = {
      {"Host", "a.example", true},
      {"connection", "close", true},
      {"Content-Length", "3", true},
      {"Transfer-Encoding", "chunked", true},
      {"Cookie", "a=b", true},
      {"Cookie2", "a=b", true},
      {"Set-Cookie", "a=b", true},
      {"Accept-Charset", "utf-8", true},
      {"Accept-Encoding", "gzip", true},
      {"Access-Control-Request-Headers", "x", true},
      {"Access-Control-Request-Method", "GET", true},
      {"Date", "x", true},
      {"DNT", "1", true},
      {"Expect", "100-continue", true},
      {"Keep-Alive", "5", true},
      {"Origin", "https://evil.example", true},
      {"Referer", "https://evil.example", true},
      {"TE", "trailers", true},
      {"Trailer", "x", true},
      {"Upgrade", "websocket", true},
      {"Via", "proxy", true},
      {"Proxy-Authorization", "Basic x", true},
      {"Sec-Fetch-Mode", "cors", true},
      {"X-HTTP-Method-Override", "TRACE", true},
      {"X-Method-Override", "get, Connect", true},
      {"X-HTTP-Method", " track ", true},
      {"X-HTTP-Method-Override", "PUT", false},
      {"Content-Type", "application/json", false},
      {"Authorization", "Bearer t", false},
      {"Accept", "*/*", false},
      {"X-Hosting", "a", false},
      {"Proxyish", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(http_rules::is_forbidden_request_header(c.name, c.value), c.forbidden) << c.name << ": " << c.value;
}

TEST(HttpRules, ProxiesComeFromTheEnvironmentAsCurlReadsIt) {
  // The lookup gets a map in place of the process environment, so the test neither depends on the
  // machine's proxy settings nor changes them. A null result means an unset variable, as with
  // getenv().
  auto from = [](std::map<std::string, std::string> env) {
    return http_rules::proxies_from_environment([env](const char* name) -> const char* {
      auto it = env.find(name);
      return it != env.end() ? it->second.c_str() : nullptr;
    });
  };
  EXPECT_FALSE(from({}));
  EXPECT_FALSE(from({{"HTTP_PROXY", "http://p:1"}})) << "the upper-case name is not read";
  auto settings =
      from({{"http_proxy", "p:3128"}, {"HTTPS_PROXY", "https://s:443"}, {"no_proxy", " .intra, 10.0.0.0/8 "}});
  ASSERT_TRUE(settings);
  // A proxy given without a scheme is taken as http.
  EXPECT_EQ(settings->http, "http://p:3128");
  EXPECT_EQ(settings->https, "https://s:443");
  EXPECT_FALSE(settings->all);
  // The local addresses are put in front whatever the variable says. The entries of no_proxy
  // follow, split at commas and without the spaces around them.
  EXPECT_EQ(settings->ignore_hosts,
            (std::vector<std::string>{"localhost", "127.0.0.0/8", "::1", ".intra", "10.0.0.0/8"}));
  settings = from({{"all_proxy", "socks5://s:1080"}, {"NO_PROXY", "*"}});
  ASSERT_TRUE(settings);
  // The settings object itself exists, only without a proxy in it, unlike the empty environment,
  // which gives no settings.
  EXPECT_FALSE(settings->all) << "\"*\" means no proxy for any host";
}

}  // namespace
}  // namespace webshell
