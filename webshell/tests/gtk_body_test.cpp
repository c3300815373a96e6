// Reading a call's body from the stream WebKit hands over: a whole body, a
// body longer than the limit, and a stream that fails part-way, which is a
// failure of the call and never a shorter body.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gtk/compat.h"

namespace {

// A stream that hands out `good` bytes in pieces of `piece` and then fails.
struct FailingStream {
  GInputStream parent;
  std::size_t good;
  std::size_t piece;
  std::size_t sent;
};
struct FailingStreamClass {
  GInputStreamClass parent;
};

gssize failing_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error);

G_DEFINE_TYPE(FailingStream, failing_stream, G_TYPE_INPUT_STREAM)

void failing_stream_class_init(FailingStreamClass* klass) { G_INPUT_STREAM_CLASS(klass)->read_fn = failing_read; }
void failing_stream_init(FailingStream* self) {
  self->good = 0;
  self->piece = 1;
  self->sent = 0;
}

gssize failing_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  auto* self = reinterpret_cast<FailingStream*>(stream);
  if (self->sent >= self->good) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED, "connection closed");
    return -1;
  }
  const std::size_t n = std::min({count, self->piece, self->good - self->sent});
  std::memset(buffer, 'x', n);
  self->sent += n;
  return static_cast<gssize>(n);
}

GInputStream* failing_stream(std::size_t good, std::size_t piece) {
  auto* self = static_cast<FailingStream*>(g_object_new(failing_stream_get_type(), nullptr));
  self->good = good;
  self->piece = piece;
  return G_INPUT_STREAM(self);
}

GInputStream* memory_stream(std::size_t size) {
  return g_memory_input_stream_new_from_bytes(g_bytes_new_take(g_malloc0(size), size));
}

TEST(GtkCallBody, ReadsWholeBodiesAndFailsOnAStreamError) {
  struct Case {
    const char* name;
    GInputStream* stream;
    std::size_t limit;
    bool ok;
    bool complete;
    std::size_t bytes;
  };
  const std::size_t big = 200000;
  const Case cases[] = {
      {"no stream is an empty body", nullptr, 1024, true, true, 0},
      {"empty stream", memory_stream(0), 1024, true, true, 0},
      {"whole body under the limit", memory_stream(5000), 1 << 20, true, true, 5000},
      {"longer than the limit: more follows", memory_stream(big), 70000, true, false, 131072},
      {"rest of a long body", memory_stream(big), static_cast<std::size_t>(-1), true, true, big},
      {"fails before the first byte", failing_stream(0, 1), 1 << 20, false, false, 0},
      {"fails part-way", failing_stream(3000, 1000), 1 << 20, false, false, 0},
      {"fails after the main-loop part", failing_stream(100000, 65536), 70000, true, false, 100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes;
    const tessel::Result<bool> read = webshell::gtk_compat::read_body(c.stream, bytes, c.limit);
    ASSERT_EQ(read.ok(), c.ok) << (read ? "" : read.error());
    if (read) {
      EXPECT_EQ(*read, c.complete);
      EXPECT_EQ(bytes.size(), c.bytes);
    } else {
      EXPECT_EQ(read.error(), "the call's body could not be read: connection closed");
    }
    if (c.stream != nullptr) g_object_unref(c.stream);
  }
}

TEST(GtkCallBody, AFailureOnTheWorkerPartIsAFailure) {
  // The main loop reads up to its limit; the worker reads the rest and meets
  // the error there.
  GInputStream* stream = failing_stream(100000, 65536);
  std::vector<std::uint8_t> bytes;
  const tessel::Result<bool> first = webshell::gtk_compat::read_body(stream, bytes, 70000);
  ASSERT_TRUE(first.ok());
  EXPECT_FALSE(*first);
  const tessel::Result<bool> rest = webshell::gtk_compat::read_body(stream, bytes, static_cast<std::size_t>(-1));
  ASSERT_FALSE(rest.ok());
  EXPECT_EQ(rest.error(), "the call's body could not be read: connection closed");
  g_object_unref(stream);
}

}  // namespace
