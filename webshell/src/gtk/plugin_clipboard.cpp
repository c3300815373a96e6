// The clipboard-manager plugin on GTK 4. Writes go through the clipboard
// writer's GTK backend (one content provider for all formats of a write), and
// so do reads of HTML and SVG; text and image reads ask the display's
// clipboard on the main thread while the calling worker waits.
#include <gtk/gtk.h>

#include <future>
#include <memory>
#include <string_view>
#include <utility>

#include "../plugins/image_pixels.h"
#include "compat.h"
#include "main_loop.h"
#include "quarn/clipboard/bitmap.h"
#include "quarn/clipboard/gtk_clipboard.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

using quarn::clipboard::ClipboardOffer;

// Writes become lists of ClipboardOffer, each pairing MIME names with the bytes behind them, and
// each list goes to writer_ in a single replace. Text and image reads start an asynchronous GDK
// read through on_main; a shared promise travels into the GDK callback, which sets it and so wakes
// the caller. Those reads must not be made on the main thread, because it would wait for a job
// that only it can run. A clipboard without the wanted format gives an empty value, while other
// failures give an error.
ClipboardOffer text_offer(const std::string& text) {
  return ClipboardOffer{{"text/plain;charset=utf-8", "text/plain"}, Bytes(text.begin(), text.end())};
}

// The writer's texts name its own command; here the plugin's command does.
tessel::Status without_writer_prefix(tessel::Status status) {
  if (status) return status;
  // Only a leading match is cut: "clipboard_write: no display" becomes "no display", and a text
  // with the words further in stays whole.
  constexpr std::string_view prefix = "clipboard_write: ";
  std::string text = status.error();
  if (text.starts_with(prefix)) text.erase(0, prefix.size());
  return tessel::fail(text);
}

std::string take_error(GError* error) { return gtk_compat::take_error(error, "the clipboard could not be read"); }

// GDK reports a clipboard that has nothing in the wanted format with this code, which the reads
// treat as an empty result, not a failure.
bool holds_no_such_format(const GError* error) {
  return error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED);
}

// Runs `start` on the main thread with a promise that it fulfils later, and
// waits for the value.
template <typename T>
tessel::Result<T> on_main(std::function<void(std::shared_ptr<std::promise<tessel::Result<T>>>)> start) {
  // Shared because std::function needs copyable captures and a promise can only be moved.
  auto promise = std::make_shared<std::promise<tessel::Result<T>>>();
  std::future<tessel::Result<T>> result = promise->get_future();
  post_to_main([start = std::move(start), promise] { start(promise); });
  // Gives up this thread's share. If the job and its callback go away without setting a value, the
  // last share breaks the promise and get() throws; with a share kept here it would wait forever.
  promise.reset();
  try {
    return result.get();
  } catch (const std::future_error&) {
    return tessel::fail("the main thread dropped the clipboard job");
  }
}

// The most HTML or SVG one read takes: a paste larger than that is refused, not read on.
constexpr std::size_t MAX_MARKUP_BYTES = 64 * 1024 * 1024;

// Null when no display is open; both readers check for it before they start.
GdkClipboard* display_clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display != nullptr ? gdk_display_get_clipboard(display) : nullptr;
}

class GtkClipboardAccess final : public ClipboardAccess {
 public:
  tessel::Status write_text(const std::string& text) override {
    return without_writer_prefix(writer_.replace({text_offer(text)}));
  }

  tessel::Status write_html(const std::string& html, const std::string& alt_text) override {
    return without_writer_prefix(
        writer_.replace({ClipboardOffer{{"text/html"}, Bytes(html.begin(), html.end())}, text_offer(alt_text)}));
  }

  tessel::Status write_png(std::span<const std::uint8_t> png) override {
    // The conversion doubles as the check of the input: bytes that do not decode as PNG end here,
    // before the clipboard's present content is replaced.
    auto bmp = quarn::clipboard::bmp_file_from_png(png);
    if (!bmp) return tessel::fail("the image is not a PNG: " + bmp.error());
    return without_writer_prefix(writer_.replace({ClipboardOffer{{"image/png"}, Bytes(png.begin(), png.end())},
                                                  ClipboardOffer{{"image/bmp"}, std::move(*bmp)}}));
  }

  tessel::Result<std::string> read_text() override {
    using Promise = std::shared_ptr<std::promise<tessel::Result<std::string>>>;
    return on_main<std::string>([](Promise promise) {
      GdkClipboard* clipboard = display_clipboard();
      if (clipboard == nullptr) return promise->set_value(tessel::fail("no display is open"));
      gdk_clipboard_read_text_async(
          clipboard, nullptr,
          [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back the heap-allocated share made for the callback, so it is freed on every
            // way out.
            std::unique_ptr<Promise> held(static_cast<Promise*>(data));
            GError* error = nullptr;
            char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, &error);
            if (text != nullptr) {
              (*held)->set_value(std::string(text));
              g_free(text);
            } else if (holds_no_such_format(error)) {
              // The error's text is not used on this path, so it is freed here. The answer is an
              // empty string, which the caller cannot tell from empty text on the clipboard.
              g_error_free(error);
              (*held)->set_value(std::string());
            } else {
              (*held)->set_value(tessel::fail(take_error(error)));
            }
          },
          new Promise(std::move(promise)));
    });
  }

  tessel::Result<std::optional<std::string>> read_markup(const std::string& mime_type) override {
    auto bytes = writer_.read(mime_type, MAX_MARKUP_BYTES);
    // Two layers to unwrap: a failed read is an error, a successful read without a value means the
    // format is absent, and otherwise the bytes become the string.
    if (!bytes) return tessel::fail(bytes.error());
    if (!*bytes) return std::optional<std::string>();
    return std::optional<std::string>(std::string((*bytes)->begin(), (*bytes)->end()));
  }

  tessel::Result<std::optional<RgbaImage>> read_image() override {
    using Promise = std::shared_ptr<std::promise<tessel::Result<std::optional<RgbaImage>>>>;
    return on_main<std::optional<RgbaImage>>([](Promise promise) {
      GdkClipboard* clipboard = display_clipboard();
      if (clipboard == nullptr) return promise->set_value(tessel::fail("no display is open"));
      gdk_clipboard_read_texture_async(
          clipboard, nullptr,
          [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Promise> held(static_cast<Promise*>(data));
            GError* error = nullptr;
            GdkTexture* texture = gdk_clipboard_read_texture_finish(GDK_CLIPBOARD(source), result, &error);
            if (texture == nullptr) {
              if (holds_no_such_format(error)) {
                g_error_free(error);
                (*held)->set_value(std::optional<RgbaImage>());
              } else {
                (*held)->set_value(tessel::fail(take_error(error)));
              }
              return;
            }
            // Widened before multiplying: 30000 by 30000 pixels take 3,600,000,000 bytes, more
            // than a 32-bit int can hold.
            const auto width = static_cast<std::size_t>(gdk_texture_get_width(texture));
            const auto height = static_cast<std::size_t>(gdk_texture_get_height(texture));
            Bytes premultiplied(width * height * 4);
            // The last argument is the row length in bytes, with no padding: a 4 by 2 image has
            // rows of 16 bytes and fills 32. GDK delivers colours already multiplied by alpha, so
            // straight_rgba has to undo that below.
            gdk_texture_download(texture, premultiplied.data(), width * 4);
            g_object_unref(texture);
            RgbaImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                            straight_rgba(premultiplied, width, height, width * 4)};
            (*held)->set_value(std::optional<RgbaImage>(std::move(image)));
          },
          new Promise(std::move(promise)));
    });
  }

 private:
  // The backend gets its way to the main thread as a function, so it shares the queue that on_main
  // uses.
  quarn::clipboard::GtkClipboardBackend writer_{[](std::function<void()> job) { post_to_main(std::move(job)); }};
};

}  // namespace

// Calls the overload that takes a backend, not itself.
std::unique_ptr<Plugin> clipboard_plugin() { return clipboard_plugin(std::make_shared<GtkClipboardAccess>()); }

}  // namespace webshell
