// GTK 4 clipboard backend. Each offer's bytes move into a GBytes without a
// copy; one provider per MIME type, joined into one union provider, so that
// other programs see every format of a write at once.
#include "quarn/clipboard/gtk_clipboard.h"

#include <gdk/gdk.h>

#include <future>
#include <memory>
#include <string>

namespace quarn::clipboard {
namespace {

// A GBytes that owns the vector's memory.
GBytes* take_bytes(std::vector<std::uint8_t> bytes) {
  auto* owner = new std::vector<std::uint8_t>(std::move(bytes));
  return g_bytes_new_with_free_func(owner->data(), owner->size(),
                                    [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owner);
}

// Runs on the main thread.
tessel::Status set_content(std::vector<ClipboardOffer>& offers) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return tessel::fail("clipboard_write: no display is open");
  GdkClipboard* clipboard = gdk_display_get_clipboard(display);
  std::vector<GdkContentProvider*> providers;
  for (ClipboardOffer& offer : offers) {
    GBytes* data = take_bytes(std::move(offer.bytes));
    for (const std::string& mime_type : offer.mime_types)
      providers.push_back(gdk_content_provider_new_for_bytes(mime_type.c_str(), data));
    g_bytes_unref(data);
  }
  if (providers.empty()) {
    gdk_clipboard_set_content(clipboard, nullptr);
    return tessel::ok_status();
  }
  GdkContentProvider* content = gdk_content_provider_new_union(providers.data(), providers.size());
  const gboolean set = gdk_clipboard_set_content(clipboard, content);
  g_object_unref(content);
  if (!set) return tessel::fail("clipboard_write: the clipboard refused the content");
  return tessel::ok_status();
}

}  // namespace

tessel::Status GtkClipboardBackend::replace(std::vector<ClipboardOffer> offers) {
  auto done = std::make_shared<std::promise<tessel::Status>>();
  std::future<tessel::Status> result = done->get_future();
  auto held = std::make_shared<std::vector<ClipboardOffer>>(std::move(offers));
  run_on_main_([done, held] { done->set_value(set_content(*held)); });
  done.reset();
  try {
    return result.get();
  } catch (const std::future_error&) {
    return tessel::fail("clipboard_write: the main thread dropped the clipboard job");
  }
}

}  // namespace quarn::clipboard
