// GTK 4 and WebKitGTK 6.0 quirks, kept in one place: what the shell needs
// that these libraries answer in a roundabout way.
#pragma once

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tessel/result.h"

namespace webshell::gtk_compat {

// The message of `error`, or `otherwise` when there is none; frees the error.
std::string take_error(GError* error, const char* otherwise);

// GTK 4 keeps the minimised state on the window's surface, which exists
// only once the window is realised.
bool is_minimized(GtkWindow* window);

// "dark" when the desktop prefers a dark theme (the preference flag, or a
// theme whose name ends in "-dark"), else "light".
std::string theme(GtkSettings* settings);

// Appends the body of a scheme request, which WebKit hands over as a stream,
// to `bytes` until the stream ends (true) or `bytes` holds at least `limit`
// bytes (false: more may follow). No stream is an empty body. A read that
// fails is the failure of the whole body, never a shorter body.
tessel::Result<bool> read_body(GInputStream* stream, std::vector<std::uint8_t>& bytes, std::size_t limit);

// The request's "Origin" header, empty when it has none.
std::string origin_header(WebKitURISchemeRequest* request);

// The size that a web view shows its page at: its allocation once laid out,
// else the window's default size.
void inner_size(GtkWindow* window, GtkWidget* view, int& width, int& height);

}  // namespace webshell::gtk_compat
