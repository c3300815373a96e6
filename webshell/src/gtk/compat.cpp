// GTK 4 and WebKitGTK 6.0 quirks.
#include "compat.h"

#include <cctype>

namespace webshell::gtk_compat {

// Wraps GTK, GLib and WebKit calls so that callers get plain strings, sizes and results. Null
// objects and missing values are turned into defaults here, and GLib errors are freed once their
// message is copied.
std::string take_error(GError* error, const char* otherwise) {
  std::string text = error != nullptr ? error->message : otherwise;
  if (error != nullptr) g_error_free(error);
  return text;
}

bool is_minimized(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_TOPLEVEL(surface)) return false;
  return (gdk_toplevel_get_state(GDK_TOPLEVEL(surface)) & GDK_TOPLEVEL_STATE_MINIMIZED) != 0;
}

std::string theme(GtkSettings* settings) {
  if (settings == nullptr) return "light";
  gboolean prefer_dark = FALSE;
  char* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  std::string theme_name = name != nullptr ? name : "";
  // g_object_get hands out a copy of the string, which is the caller's to free.
  g_free(name);
  for (char& c : theme_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool dark = prefer_dark || (theme_name.size() >= 5 && theme_name.ends_with("-dark"));
  return dark ? "dark" : "light";
}

tessel::Result<bool> read_body(GInputStream* stream, std::vector<std::uint8_t>& bytes, std::size_t limit) {
  if (stream == nullptr) return true;
  guint8 buffer[65536];
  // The limit is tested only between reads, so bytes can end up larger: with a limit of 100000 and
  // full reads it stops at 131072. A body that ends just as the limit is reached also returns
  // false, because the end has not been seen. Each read may block until data arrives.
  while (bytes.size() < limit) {
    GError* error = nullptr;
    const gssize n = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, &error);
    if (n < 0) {
      const std::string message = error != nullptr ? error->message : "the stream failed";
      if (error != nullptr) g_error_free(error);
      return tessel::fail("the call's body could not be read: " + message);
    }
    if (n == 0) return true;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  return false;
}

std::string origin_header(WebKitURISchemeRequest* request) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  if (headers == nullptr) return "";
  const char* origin = soup_message_headers_get_one(headers, "Origin");
  return origin != nullptr ? origin : "";
}

void inner_size(GtkWindow* window, GtkWidget* view, int& width, int& height) {
  width = gtk_widget_get_width(view);
  height = gtk_widget_get_height(view);
  // A widget has no width or height before its first layout.
  if (width <= 0 || height <= 0) gtk_window_get_default_size(window, &width, &height);
}

}  // namespace webshell::gtk_compat
