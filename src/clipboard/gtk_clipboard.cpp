// GTK 4 clipboard backend. Each offer's bytes move into a GBytes without a
// copy; one provider per MIME type, joined into one union provider, so that
// other programs see every format of a write at once. A read streams the
// offered bytes in chunks on the main loop, stopping past its size bound.
#include "quarn/clipboard/gtk_clipboard.h"

#include <gdk/gdk.h>

#include <future>
#include <memory>
#include <string>

namespace quarn::clipboard {
namespace {

// A GBytes that owns the vector's memory.
GBytes* take_bytes(std::vector<std::uint8_t> bytes) {
  // Moving the vector to the heap keeps its buffer at one address for as long as a GBytes
  // reference lives, which can be long after the write has returned. The free function then
  // deletes the vector, and the buffer with it.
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
    // The bytes are moved out of the caller's list, so a list can be set just once.
    GBytes* data = take_bytes(std::move(offer.bytes));
    for (const std::string& mime_type : offer.mime_types)
      providers.push_back(gdk_content_provider_new_for_bytes(mime_type.c_str(), data));
    // Each provider holds its own reference to the bytes, so this gives up only the one made
    // above. With two MIME types both providers share one block; with none the block is freed
    // here.
    g_bytes_unref(data);
  }
  // An empty list, or offers without a MIME type, clears the clipboard instead of setting a union
  // of nothing.
  if (providers.empty()) {
    gdk_clipboard_set_content(clipboard, nullptr);
    return tessel::ok_status();
  }
  // The union takes over the references to the single providers, so they must not be released
  // here.
  GdkContentProvider* content = gdk_content_provider_new_union(providers.data(), providers.size());
  const gboolean set = gdk_clipboard_set_content(clipboard, content);
  // The clipboard keeps its own reference when it accepts the content, so ours goes in both cases,
  // before the result is looked at.
  g_object_unref(content);
  if (!set) return tessel::fail("clipboard_write: the clipboard refused the content");
  return tessel::ok_status();
}

using ReadResult = tessel::Result<std::optional<std::vector<std::uint8_t>>>;

// One read in progress: the stream GTK handed over, the bytes so far.
struct Reading {
  // The waiting worker holds the future of this promise. Each path through the callbacks sets it
  // once, or destroys it unset with the Reading.
  std::shared_ptr<std::promise<ReadResult>> done;
  std::string mime_type;
  std::size_t max_bytes = 0;
  GInputStream* stream = nullptr;
  std::vector<std::uint8_t> bytes;

  // The stream is still null when the read ended before one was opened.
  ~Reading() {
    if (stream != nullptr) g_object_unref(stream);
  }
};

constexpr gsize READ_CHUNK = 64 * 1024;

// Takes ownership of the error and frees it, so a caller must not touch it afterwards. A null
// error gives the general text.
std::string read_error(GError* error, const std::string& mime_type) {
  std::string text = "clipboard_read: " + mime_type + ": ";
  text += error != nullptr && error->message != nullptr ? error->message : "the clipboard could not be read";
  if (error != nullptr) g_error_free(error);
  return text;
}

// Declared ahead because this function and chunk_read start each other in turn, one chunk per
// round.
void read_next_chunk(std::unique_ptr<Reading> reading);

void chunk_read(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the ownership that read_next_chunk released into the callback data, so that every
  // return below also frees the Reading and its stream.
  std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (chunk == nullptr) return reading->done->set_value(tessel::fail(read_error(error, reading->mime_type)));
  gsize size = 0;
  const auto* bytes = static_cast<const std::uint8_t*>(g_bytes_get_data(chunk, &size));
  // A successful read of zero bytes marks the end of the stream, so the bytes collected so far are
  // the whole answer.
  if (size == 0) {
    g_bytes_unref(chunk);
    return reading->done->set_value(std::optional<std::vector<std::uint8_t>>(std::move(reading->bytes)));
  }
  // Checked before the chunk is appended, so the buffer stays within the bound; a total of exactly
  // max_bytes still passes.
  if (reading->bytes.size() + size > reading->max_bytes) {
    g_bytes_unref(chunk);
    return reading->done->set_value(tessel::fail("clipboard_read: " + reading->mime_type + ": more than " +
                                                 std::to_string(reading->max_bytes) + " bytes"));
  }
  reading->bytes.insert(reading->bytes.end(), bytes, bytes + size);
  // Released only after the insert, because `bytes` points into the chunk.
  g_bytes_unref(chunk);
  read_next_chunk(std::move(reading));
}

void read_next_chunk(std::unique_ptr<Reading> reading) {
  // The pointer is fetched first because the order in which call arguments are evaluated is not
  // fixed: release() could empty `reading` before `reading->stream` was read.
  GInputStream* stream = reading->stream;
  g_input_stream_read_bytes_async(stream, READ_CHUNK, G_PRIORITY_DEFAULT, nullptr, chunk_read, reading.release());
}

void stream_opened(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reading> reading(static_cast<Reading*>(data));
  GError* error = nullptr;
  reading->stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, &error);
  if (reading->stream == nullptr) {
    // Offered when asked, gone when read: nothing is there.
    if (error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
      g_error_free(error);
      return reading->done->set_value(std::optional<std::vector<std::uint8_t>>());
    }
    return reading->done->set_value(tessel::fail(read_error(error, reading->mime_type)));
  }
  read_next_chunk(std::move(reading));
}

// Runs on the main thread.
void start_read(std::unique_ptr<Reading> reading) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return reading->done->set_value(tessel::fail("clipboard_read: no display is open"));
  GdkClipboard* clipboard = gdk_display_get_clipboard(display);
  if (!gdk_content_formats_contain_mime_type(gdk_clipboard_get_formats(clipboard), reading->mime_type.c_str()))
    return reading->done->set_value(std::optional<std::vector<std::uint8_t>>());
  // The array borrows the string inside the Reading. release() gives up ownership without
  // destroying it, so the pointer holds during the call.
  const char* types[] = {reading->mime_type.c_str(), nullptr};
  gdk_clipboard_read_async(clipboard, types, G_PRIORITY_DEFAULT, nullptr, stream_opened, reading.release());
}

}  // namespace

ReadResult GtkClipboardBackend::read(const std::string& mime_type, std::size_t max_bytes) {
  auto done = std::make_shared<std::promise<ReadResult>>();
  std::future<ReadResult> result = done->get_future();
  // std::function needs a copyable callable, which a lambda holding a unique_ptr is not; the
  // shared_ptr around it makes the job copyable.
  auto reading = std::make_shared<std::unique_ptr<Reading>>(std::make_unique<Reading>());
  (*reading)->done = std::move(done);
  (*reading)->mime_type = mime_type;
  (*reading)->max_bytes = max_bytes;
  run_on_main_([reading] { start_read(std::move(*reading)); });
  // After this only the job owns the Reading and its promise. If the job is destroyed without
  // running, the promise breaks and get() throws instead of waiting for ever.
  reading.reset();
  try {
    return result.get();
  } catch (const std::future_error&) {
    return tessel::fail("clipboard_read: the main thread dropped the clipboard job");
  }
}

tessel::Status GtkClipboardBackend::replace(std::vector<ClipboardOffer> offers) {
  auto done = std::make_shared<std::promise<tessel::Status>>();
  std::future<tessel::Status> result = done->get_future();
  auto held = std::make_shared<std::vector<ClipboardOffer>>(std::move(offers));
  // The job shares the promise and the offers, so they outlive this call's locals until it has
  // run.
  run_on_main_([done, held] { done->set_value(set_content(*held)); });
  // As in `read`, our own reference must go before the wait, or a dropped job could never break
  // the promise.
  done.reset();
  try {
    return result.get();
  } catch (const std::future_error&) {
    return tessel::fail("clipboard_write: the main thread dropped the clipboard job");
  }
}

}  // namespace quarn::clipboard
