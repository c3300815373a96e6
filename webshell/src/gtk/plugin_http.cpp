// The HTTP plugin on libsoup 3. One thread runs the client's own GLib loop:
// the session lives there (TLS through GIO, proxies from the environment or
// the system, the cookie store in a text file of the data folder) and every
// request does its input and output there with the asynchronous API. The
// plugin's workers hand jobs to that loop and wait for the answers.
#include <fcntl.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "../plugins/http_rules.h"
#include "compat.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

// The error's text (a cancellation in the plugin's words), freeing it.
// A cancelled request says so; other failures give their message.
std::string take_request_error(GError* error, const char* otherwise) {
  if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return gtk_compat::take_error(error, otherwise);
  g_error_free(error);
  return "the request was cancelled";
}

// The proxies of the environment; the system's settings when it names none.
GProxyResolver* proxy_resolver() {
  auto settings = http_rules::proxies_from_environment([](const char* name) { return std::getenv(name); });
  if (!settings) return nullptr;
  std::vector<const char*> ignore;
  for (const std::string& host : settings->ignore_hosts) ignore.push_back(host.c_str());
  ignore.push_back(nullptr);
  GProxyResolver* resolver =
      g_simple_proxy_resolver_new(settings->all ? settings->all->c_str() : nullptr, const_cast<char**>(ignore.data()));
  auto* simple = G_SIMPLE_PROXY_RESOLVER(resolver);
  if (settings->http) g_simple_proxy_resolver_set_uri_proxy(simple, "http", settings->http->c_str());
  if (settings->https) g_simple_proxy_resolver_set_uri_proxy(simple, "https", settings->https->c_str());
  return resolver;
}

// The client's thread with its loop and session.
class SoupLoop {
 public:
  explicit SoupLoop(HttpStore store) {
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    thread_ = std::thread([this, store = std::move(store), &ready] { run(store, ready); });
    started.wait();
  }

  ~SoupLoop() {
    post([this] {
      soup_session_abort(session_);
      g_main_loop_quit(loop_);
    });
    thread_.join();
  }

  SoupLoop(const SoupLoop&) = delete;
  SoupLoop& operator=(const SoupLoop&) = delete;

  // Runs the job on the client's thread, after the jobs posted before it.
  void post(std::function<void()> job) {
    auto* held = new std::function<void()>(std::move(job));
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  SoupSession* session() const { return session_; }

 private:
  void run(const HttpStore& store, std::promise<void>& ready) {
    context_ = g_main_context_new();
    g_main_context_push_thread_default(context_);
    loop_ = g_main_loop_new(context_, FALSE);
    GProxyResolver* resolver = proxy_resolver();
    session_ =
        resolver != nullptr ? soup_session_new_with_options("proxy-resolver", resolver, nullptr) : soup_session_new();
    if (resolver != nullptr) g_object_unref(resolver);
    SoupCookieJar* jar = nullptr;
    if (!store.cookie_file.empty()) {
      char* folder = g_path_get_dirname(store.cookie_file.c_str());
      g_mkdir_with_parents(folder, 0700);
      g_free(folder);
      // The cookies hold the user's login: only the user may read them. The
      // jar keeps the mode of the file it rewrites.
      const int fd = g_open(store.cookie_file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) g_close(fd, nullptr);
      jar = soup_cookie_jar_text_new(store.cookie_file.c_str(), FALSE);
    } else {
      jar = soup_cookie_jar_new();
    }
    // The page is the application itself: every server it talks to is a first party.
    soup_cookie_jar_set_accept_policy(jar, SOUP_COOKIE_JAR_ACCEPT_ALWAYS);
    soup_session_add_feature(session_, SOUP_SESSION_FEATURE(jar));
    g_object_unref(jar);
    ready.set_value();
    g_main_loop_run(loop_);
    g_object_unref(session_);
    // Jobs still queued (of exchanges going away) run before the context goes.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }

  std::thread thread_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  SoupSession* session_ = nullptr;
};

// The objects of one exchange that belong to the client's thread.
struct ExchangeState {
  SoupMessage* message = nullptr;
  GInputStream* body = nullptr;
  ~ExchangeState() {
    if (body != nullptr) g_object_unref(body);
    if (message != nullptr) g_object_unref(message);
  }
};

std::vector<HttpHeader> headers_of(SoupMessageHeaders* headers) {
  std::vector<HttpHeader> out;
  soup_message_headers_foreach(
      headers,
      [](const char* name, const char* value, gpointer data) {
        static_cast<std::vector<HttpHeader>*>(data)->push_back({name, value});
      },
      &out);
  return out;
}

class SoupExchange final : public HttpExchange {
 public:
  SoupExchange(std::shared_ptr<SoupLoop> loop, HttpRequest request)
      : loop_(std::move(loop)),
        request_(std::move(request)),
        cancellable_(g_cancellable_new()),
        state_(std::make_shared<ExchangeState>()) {}

  ~SoupExchange() override {
    g_cancellable_cancel(cancellable_);
    // The message and its stream go on the thread they belong to.
    loop_->post([state = std::move(state_), cancellable = cancellable_]() mutable {
      state.reset();
      g_object_unref(cancellable);
    });
  }

  tessel::Result<HttpHead> send() override {
    using Promise = std::promise<tessel::Result<HttpHead>>;
    auto promise = std::make_shared<Promise>();
    auto answer = promise->get_future();
    loop_->post([this, promise] { start_send(promise); });
    return wait(answer);
  }

  tessel::Result<Bytes> read(std::size_t max) override {
    auto promise = std::make_shared<std::promise<tessel::Result<Bytes>>>();
    auto answer = promise->get_future();
    loop_->post([state = state_, cancellable = cancellable_, promise, max] {
      if (state->body == nullptr) return promise->set_value(tessel::fail("the request has no body to read"));
      struct Read {
        std::shared_ptr<ExchangeState> state;
        std::shared_ptr<std::promise<tessel::Result<Bytes>>> promise;
      };
      g_input_stream_read_bytes_async(
          state->body, max, G_PRIORITY_DEFAULT, cancellable,
          [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Read> read(static_cast<Read*>(data));
            GError* error = nullptr;
            GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
            if (bytes == nullptr) {
              read->promise->set_value(tessel::fail(take_request_error(error, "the body could not be read")));
              return;
            }
            gsize size = 0;
            const auto* data_bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size));
            Bytes out(data_bytes, data_bytes + size);
            g_bytes_unref(bytes);
            read->promise->set_value(std::move(out));
          },
          new Read{state, promise});
    });
    return wait(answer);
  }

  void cancel() override { g_cancellable_cancel(cancellable_); }

 private:
  template <typename T>
  static tessel::Result<T> wait(std::future<tessel::Result<T>>& answer) {
    try {
      return answer.get();
    } catch (const std::future_error&) {
      return tessel::fail("the HTTP client stopped");
    }
  }

  // On the client's thread.
  void start_send(std::shared_ptr<std::promise<tessel::Result<HttpHead>>> promise) {
    if (g_cancellable_is_cancelled(cancellable_)) return promise->set_value(tessel::fail("the request was cancelled"));
    GError* error = nullptr;
    GUri* uri = g_uri_parse(request_.url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), &error);
    if (uri == nullptr) return promise->set_value(tessel::fail(take_request_error(error, "not an address")));
    SoupMessage* message = soup_message_new_from_uri(request_.method.c_str(), uri);
    if (message == nullptr) {
      g_uri_unref(uri);
      return promise->set_value(tessel::fail(request_.url + " cannot be requested"));
    }
    // Redirects come back to the plugin, which checks them against the scopes.
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    soup_message_set_first_party(message, uri);
    soup_message_set_site_for_cookies(message, uri);
    g_uri_unref(uri);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    for (const HttpHeader& header : request_.headers)
      soup_message_headers_append(headers, header.name.c_str(), header.value.c_str());
    if (!request_.body.empty()) {
      GBytes* body = g_bytes_new(request_.body.data(), request_.body.size());
      soup_message_set_request_body_from_bytes(message, nullptr, body);
      g_bytes_unref(body);
    }
    state_->message = message;
    struct Send {
      std::shared_ptr<ExchangeState> state;
      std::shared_ptr<std::promise<tessel::Result<HttpHead>>> promise;
    };
    soup_session_send_async(
        loop_->session(), message, G_PRIORITY_DEFAULT, cancellable_,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Send> send(static_cast<Send*>(data));
          GError* send_error = nullptr;
          GInputStream* body = soup_session_send_finish(SOUP_SESSION(source), result, &send_error);
          if (body == nullptr) {
            send->promise->set_value(tessel::fail(take_request_error(send_error, "the request failed")));
            return;
          }
          send->state->body = body;
          SoupMessage* sent = send->state->message;
          const char* reason = soup_message_get_reason_phrase(sent);
          send->promise->set_value(HttpHead{static_cast<int>(soup_message_get_status(sent)),
                                            reason != nullptr ? reason : "",
                                            headers_of(soup_message_get_response_headers(sent))});
        },
        new Send{state_, std::move(promise)});
  }

  std::shared_ptr<SoupLoop> loop_;
  HttpRequest request_;
  GCancellable* cancellable_;
  std::shared_ptr<ExchangeState> state_;
};

class SoupTransport final : public HttpTransport {
 public:
  explicit SoupTransport(HttpStore store) : loop_(std::make_shared<SoupLoop>(std::move(store))) {}
  std::unique_ptr<HttpExchange> start(const HttpRequest& request) override {
    return std::make_unique<SoupExchange>(loop_, request);
  }

 private:
  std::shared_ptr<SoupLoop> loop_;
};

}  // namespace

std::shared_ptr<HttpTransport> soup_transport(const HttpStore& store) { return std::make_shared<SoupTransport>(store); }

std::unique_ptr<Plugin> http_plugin() { return http_plugin(soup_transport); }

}  // namespace webshell
