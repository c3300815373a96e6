// The opener and shell plugins on GIO: addresses and files open with the
// desktop's default program; a path is shown in the file manager through
// its D-Bus interface (org.freedesktop.FileManager1), else its folder opens.
#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "compat.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

using Done = std::function<void(tessel::Status)>;

using gtk_compat::take_error;

// Opens addresses through GIO's default handler and shows a path by calling ShowItems on the
// session bus. launch_uri is the common end: open_uri goes straight to it, and reveal falls back
// to it with a folder's address when there is no bus or the call fails. Both steps are
// asynchronous and keep their callback in a heap object, which the completion lambda takes back
// into a unique_ptr, so it is freed after the callback has run.
void launch_uri(const std::string& uri, Done done) {
  GdkDisplay* display = gdk_display_get_default();
  GAppLaunchContext* context =
      display != nullptr ? G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display)) : nullptr;
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Done> callback(static_cast<Done*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error))
          (*callback)(tessel::ok_status());
        else
          (*callback)(tessel::fail(take_error(error, "no program opens it")));
      },
      new Done(std::move(done)));
  // GIO keeps its own reference to the context for the pending launch, so this one can be dropped
  // at once.
  if (context != nullptr) g_object_unref(context);
}

class GioOpener final : public SystemOpener {
 public:
  void open_uri(const std::string& uri, Done done) override { launch_uri(uri, std::move(done)); }

  void reveal(const std::string& path, Done done) override {
    GError* error = nullptr;
    // This waits on the calling thread until the bus is connected or fails; only the later method
    // call is asynchronous.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    GFile* parent = g_file_get_parent(file);
    // The root folder has no parent, so for "/" the fallback address is that of the path itself.
    char* folder_uri = parent != nullptr ? g_file_get_uri(parent) : g_strdup(uri);
    struct Request {
      Done done;
      std::string folder_uri;
    };
    // Request copies the folder's address into a std::string, which is why the GLib string can be
    // freed on the next line.
    auto request = std::make_unique<Request>(Request{std::move(done), folder_uri});
    g_free(folder_uri);
    if (parent != nullptr) g_object_unref(parent);
    g_object_unref(file);
    if (bus == nullptr) {
      if (error != nullptr) g_error_free(error);
      g_free(uri);
      launch_uri(request->folder_uri, std::move(request->done));
      return;
    }
    const char* uris[] = {uri, nullptr};
    // "^as" reads uris up to its null entry and copies the strings, so uri may be freed while the
    // reply is pending. A file manager that does not answer within 10000 milliseconds counts as a
    // failed call and leads to the folder.
    g_dbus_connection_call(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Request> request(static_cast<Request*>(data));
          GError* call_error = nullptr;
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &call_error);
          if (reply != nullptr) {
            g_variant_unref(reply);
            request->done(tessel::ok_status());
            return;
          }
          // No file manager that selects items: its folder opens instead.
          g_error_free(call_error);
          launch_uri(request->folder_uri, std::move(request->done));
        },
        request.release());
    g_free(uri);
    g_object_unref(bus);
  }
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return opener_plugin(std::make_shared<GioOpener>()); }
std::unique_ptr<Plugin> shell_plugin() { return shell_plugin(std::make_shared<GioOpener>()); }

}  // namespace webshell
