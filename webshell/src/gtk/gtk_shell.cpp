// GTK 4 + WebKitGTK 6.0 implementation of the window shell.
#include "gtk_shell.h"

#include <cstdio>
#include <utility>

#include "../ipc_protocol.h"
#include "host_script.h"
#include "webshell/assets.h"

namespace webshell {
namespace {

// Owns a GObject reference.
template <typename T>
struct GObjectRef {
  explicit GObjectRef(T* object) : ptr(object) {}
  ~GObjectRef() {
    if (ptr != nullptr) g_object_unref(ptr);
  }
  GObjectRef(const GObjectRef&) = delete;
  GObjectRef& operator=(const GObjectRef&) = delete;
  T* ptr;
};

// Runs a heap-held job once on the main loop, then frees it.
gboolean run_job(gpointer data) {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
  (*job)();
  return G_SOURCE_REMOVE;
}

void post_to_main(std::function<void()> job) {
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::function<void()>(std::move(job)), nullptr);
}

Bytes read_stream(GInputStream* stream) {
  Bytes bytes;
  if (stream == nullptr) return bytes;
  guint8 buffer[65536];
  for (;;) {
    gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return bytes;
}

void finish(WebKitURISchemeRequest* request, IpcResponse response) {
  auto* bytes = new Bytes(std::move(response.body));
  GBytes* data = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer p) { delete static_cast<Bytes*>(p); }, bytes);
  GObjectRef<GInputStream> stream(g_memory_input_stream_new_from_bytes(data));
  g_bytes_unref(data);
  GObjectRef<WebKitURISchemeResponse> reply(
      webkit_uri_scheme_response_new(stream.ptr, static_cast<gint64>(bytes->size())));
  webkit_uri_scheme_response_set_status(reply.ptr, static_cast<guint>(response.status), nullptr);
  webkit_uri_scheme_response_set_content_type(reply.ptr, response.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(reply.ptr, headers);
  webkit_uri_scheme_request_finish_with_response(request, reply.ptr);
}

// Answers one call on the main thread, whichever thread replies.
class SchemeReplySink final : public ReplySink {
 public:
  explicit SchemeReplySink(WebKitURISchemeRequest* request)
      : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}
  ~SchemeReplySink() override {
    WebKitURISchemeRequest* request = request_;
    post_to_main([request] { g_object_unref(request); });
  }
  void send_json(const Json& value) override { send(ipc_json_response(value)); }
  void send_raw(Bytes bytes) override { send(ipc_raw_response(std::move(bytes))); }
  void send_rejection(const Json& value) override { send(ipc_rejection_response(value)); }

 private:
  void send(IpcResponse response) {
    WebKitURISchemeRequest* request = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request_));
    post_to_main([request, response = std::move(response)]() mutable {
      finish(request, std::move(response));
      g_object_unref(request);
    });
  }
  WebKitURISchemeRequest* request_;
};

bool is_app_page(const char* uri) {
  const std::string prefix = std::string(kAppOrigin) + "/";
  return uri != nullptr && std::string_view(uri).substr(0, prefix.size()) == prefix;
}

}  // namespace

GtkShell::GtkShell(app::AppContext context, ShellHooks hooks)
    : context_(std::move(context)), hooks_(std::move(hooks)) {}

GtkShell::~GtkShell() {
  if (application_ != nullptr) g_object_unref(application_);
}

int GtkShell::run(const std::vector<std::string>& args) {
  application_ = gtk_application_new(context_.config.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(application_, "activate", G_CALLBACK(on_activate), this);
  g_signal_connect(application_, "command-line", G_CALLBACK(on_command_line), this);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int status = g_application_run(G_APPLICATION(application_), static_cast<int>(args.size()), argv.data());
  return status != 0 ? status : exit_code_;
}

int GtkShell::on_command_line(GApplication* application, GApplicationCommandLine*, gpointer) {
  g_application_activate(application);
  return 0;
}

void GtkShell::on_activate(GtkApplication*, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  if (self->activated_) return;
  self->activated_ = true;
  self->register_scheme();
  self->open_configured_windows();
  if (self->hooks_.setup) self->hooks_.setup(*self);
}

void GtkShell::register_scheme() {
  WebKitWebContext* web_context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(web_context, kAppScheme, on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

void GtkShell::open_configured_windows() {
  for (const app::WindowConfig& config : context_.config.windows)
    if (config.create_at_start) create_window(config);
}

void GtkShell::create_window(const app::WindowConfig& config) {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string script = host_script(config.label);
  const char* allow[] = {"quarn://*/*", nullptr};
  WebKitUserScript* user_script = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, user_script);
  webkit_user_script_unref(user_script);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, config.devtools);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  gtk_widget_set_size_request(GTK_WIDGET(view), config.min_width, config.min_height);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);

  GtkWindow* window = GTK_WINDOW(gtk_application_window_new(application_));
  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, config.width, config.height);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_decorated(window, config.decorated);
  gtk_window_set_deletable(window, config.closable);
  gtk_window_set_child(window, GTK_WIDGET(view));
  g_object_set_data_full(G_OBJECT(window), "quarn-label", g_strdup(config.label.c_str()), g_free);
  g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), this);
  windows_.push_back(WindowEntry{config.label, window, view});

  const std::string uri = std::string(kAppOrigin) + "/" + config.url;
  webkit_web_view_load_uri(view, uri.c_str());
  if (config.visible) gtk_window_present(window);
}

void GtkShell::on_window_destroyed(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  std::erase_if(self->windows_, [widget](const WindowEntry& e) { return GTK_WIDGET(e.window) == widget; });
}

void GtkShell::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  if (event != WEBKIT_LOAD_FINISHED || !self->hooks_.page_loaded) return;
  const WindowEntry* entry = self->find(view);
  if (entry == nullptr) return;
  const char* uri = webkit_web_view_get_uri(view);
  self->hooks_.page_loaded(*self, PageLoad{entry->label, uri != nullptr ? uri : ""});
}

void GtkShell::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<GtkShell*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const std::string request_path = path != nullptr ? path : "/";
  if (auto command = ipc_command_from_path(request_path)) {
    self->handle_call(request, webkit_uri_scheme_request_get_web_view(request), *command);
    return;
  }
  self->serve_asset(request, request_path);
}

void GtkShell::serve_asset(WebKitURISchemeRequest* request, const std::string& path) {
  const app::EmbeddedAssetProvider* provider = context_.assets.get();
  AssetSource source = [provider](std::string_view key) -> std::optional<std::vector<std::uint8_t>> {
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
  finish(request, IpcResponse{200, asset->content_type, std::move(asset->bytes)});
}

void GtkShell::handle_call(WebKitURISchemeRequest* request, WebKitWebView* view, const std::string& command) {
  Reply reply(std::make_shared<SchemeReplySink>(request));
  const WindowEntry* entry = view != nullptr ? find(view) : nullptr;
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // Only the application's own pages get the command interface.
  if (entry == nullptr || !is_app_page(webkit_web_view_get_uri(view)) || method == nullptr ||
      std::string_view(method) != "POST") {
    reply.reject("command " + command + " is not allowed from this page");
    return;
  }
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* content_type = headers != nullptr ? soup_message_headers_get_content_type(headers, nullptr) : nullptr;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  Bytes bytes = read_stream(stream);
  if (stream != nullptr) g_object_unref(stream);
  IpcBodyResult body = ipc_body(content_type != nullptr ? content_type : "application/json", std::move(bytes));
  if (!body.body) {
    reply.reject(command + ": " + body.error);
    return;
  }
  Invoke call{command, std::move(*body.body), entry->label, kAppOrigin, reply};
  if (!hooks_.invoke_handler || !hooks_.invoke_handler(*this, call)) reply.reject("command " + command + " not found");
}

const GtkShell::WindowEntry* GtkShell::find(std::string_view label) const {
  for (const WindowEntry& entry : windows_)
    if (entry.label == label) return &entry;
  return nullptr;
}

const GtkShell::WindowEntry* GtkShell::find(WebKitWebView* view) const {
  for (const WindowEntry& entry : windows_)
    if (entry.view == view) return &entry;
  return nullptr;
}

std::vector<std::string> GtkShell::window_labels() const {
  std::vector<std::string> labels;
  for (const WindowEntry& entry : windows_) labels.push_back(entry.label);
  return labels;
}

std::optional<std::string> GtkShell::window_title(std::string_view label) const {
  const WindowEntry* entry = find(label);
  if (entry == nullptr) return std::nullopt;
  const char* title = gtk_window_get_title(entry->window);
  return std::string(title != nullptr ? title : "");
}

void GtkShell::deliver_event(WebKitWebView* view, std::string_view event, const Json& payload) {
  if (!is_app_page(webkit_web_view_get_uri(view))) return;
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
  const std::string name(event);
  const std::string text = json_text(payload);
  g_variant_builder_add(&builder, "{sv}", "name", g_variant_new_string(name.c_str()));
  g_variant_builder_add(&builder, "{sv}", "payload", g_variant_new_string(text.c_str()));
  webkit_web_view_call_async_javascript_function(
      view, "const host = window.__QUARN_HOST__; if (host) host.__deliver(name, payload);", -1,
      g_variant_builder_end(&builder), nullptr, nullptr, nullptr, nullptr, nullptr);
}

void GtkShell::emit(std::string_view event, const Json& payload) {
  std::string name(event);
  run_on_main([this, name, payload] {
    for (const WindowEntry& entry : windows_) deliver_event(entry.view, name, payload);
  });
}

void GtkShell::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  std::string target(label);
  std::string name(event);
  run_on_main([this, target, name, payload] {
    if (const WindowEntry* entry = find(target)) deliver_event(entry->view, name, payload);
  });
}

void GtkShell::run_on_main(std::function<void()> job) { post_to_main(std::move(job)); }

void GtkShell::exit(int code) {
  run_on_main([this, code] {
    exit_code_ = code;
    g_application_quit(G_APPLICATION(application_));
  });
}

void GtkShell::snapshot_png(std::string_view label,
                            std::function<void(std::optional<std::vector<std::uint8_t>>)> done) {
  std::string target(label);
  run_on_main([this, target, done = std::move(done)]() mutable {
    const WindowEntry* entry = find(target);
    if (entry == nullptr) {
      done(std::nullopt);
      return;
    }
    using Done = std::function<void(std::optional<std::vector<std::uint8_t>>)>;
    webkit_web_view_get_snapshot(
        entry->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Done> callback(static_cast<Done*>(data));
          GError* error = nullptr;
          GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (texture == nullptr) {
            if (error != nullptr) g_error_free(error);
            (*callback)(std::nullopt);
            return;
          }
          GBytes* png = gdk_texture_save_to_png_bytes(texture);
          g_object_unref(texture);
          gsize size = 0;
          const auto* data_bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(png, &size));
          std::vector<std::uint8_t> bytes(data_bytes, data_bytes + size);
          g_bytes_unref(png);
          (*callback)(std::move(bytes));
        },
        new Done(std::move(done)));
  });
}

void GtkShell::call_page_function(std::string_view label, const std::string& body,
                                  std::function<void(std::optional<std::string>)> done) {
  std::string target(label);
  run_on_main([this, target, body, done = std::move(done)]() mutable {
    const WindowEntry* entry = find(target);
    if (entry == nullptr) {
      done(std::nullopt);
      return;
    }
    using Done = std::function<void(std::optional<std::string>)>;
    webkit_web_view_call_async_javascript_function(
        entry->view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Done> callback(static_cast<Done*>(data));
          GError* error = nullptr;
          JSCValue* value =
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          if (value == nullptr) {
            std::fprintf(stderr, "page script failed: %s\n", error != nullptr ? error->message : "unknown error");
            if (error != nullptr) g_error_free(error);
            (*callback)(std::nullopt);
            return;
          }
          char* json = jsc_value_to_json(value, 0);
          std::string text = json != nullptr ? json : "null";
          g_free(json);
          g_object_unref(value);
          (*callback)(std::move(text));
        },
        new Done(std::move(done)));
  });
}

int run_shell(app::AppContext context, ShellHooks hooks, std::vector<std::string> args) {
  GtkShell shell(std::move(context), std::move(hooks));
  return shell.run(args);
}

}  // namespace webshell
