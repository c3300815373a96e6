// Scheme responses for assets and command replies.
#include "scheme.h"

#include <utility>

#include "main_loop.h"
#include "webshell/assets.h"

namespace webshell {
namespace {

// Answers WebKit scheme requests with a status, a content type and a body, for embedded assets as
// well as for command replies. Both kinds end in finish_request: serve_asset calls it directly,
// while the sink posts it to the main thread, because a command may reply from another one. The
// sink holds a reference on the request for its own life, and each posted reply takes another, so
// the request is still there when the reply runs.
class SchemeReplySink final : public ReplySink {
 public:
  explicit SchemeReplySink(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~SchemeReplySink() override {
    // The pointer is copied to a local because the lambda may run after the sink is gone. The
    // release is posted too, since it may be the last one and would then destroy a WebKit object
    // off the main thread.
    WebKitURISchemeRequest* request = request_;
    post_to_main([request] { g_object_unref(request); });
  }
  void send_json(const Json& value) override { send(ipc_json_response(value)); }
  void send_raw(Bytes bytes) override { send(ipc_raw_response(std::move(bytes))); }
  void send_rejection(const Json& value) override { send(ipc_rejection_response(value)); }

 private:
  void send(IpcResponse response) {
    WebKitURISchemeRequest* request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_));
    // The lambda is mutable so that the body can be moved out of the capture and not copied.
    post_to_main([request, response = std::move(response)]() mutable {
      finish_request(request, std::move(response));
      g_object_unref(request);
    });
  }
  WebKitURISchemeRequest* request_;
};

}  // namespace

void finish_request(WebKitURISchemeRequest* request, IpcResponse response) {
  // The body moves to the heap and GBytes points into it without a copy; its free function deletes
  // the vector with the last reference.
  auto* bytes = new Bytes(std::move(response.body));
  GBytes* data = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer p) { delete static_cast<Bytes*>(p); }, bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  // bytes is still valid although data was released above, since the stream holds its own
  // reference to the GBytes.
  WebKitURISchemeResponse* reply = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes->size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(reply, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(reply, response.content_type.c_str());
  // Headers set as a whole replace the content type given above, so it is
  // repeated among them.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_set_content_type(headers, response.content_type.c_str(), nullptr);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  // The response takes ownership of headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(reply, headers);
  webkit_uri_scheme_request_finish_with_response(request, reply);
  g_object_unref(reply);
}

void serve_asset(WebKitURISchemeRequest* request, const app::EmbeddedAssetProvider* provider,
                 const std::string& path) {
  AssetSource source = [provider](std::string_view key) -> std::optional<std::vector<std::uint8_t>> {
    // Without a provider each lookup finds nothing, and the request can end in the not-found error
    // below.
    if (provider == nullptr) return std::nullopt;
    return provider->get(key);
  };
  auto asset = resolve_asset(source, path);
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no asset for %s", path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  finish_request(request, IpcResponse{200, asset->content_type, std::move(asset->bytes)});
}

std::shared_ptr<ReplySink> scheme_reply_sink(WebKitURISchemeRequest* request) {
  return std::make_shared<SchemeReplySink>(request);
}

}  // namespace webshell
