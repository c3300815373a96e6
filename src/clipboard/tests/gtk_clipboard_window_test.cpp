// The GTK clipboard backend on a real X display (run under xvfb-run): after
// clipboard_write, another program reads every offered format back; what
// another program offers (HTML, SVG) the backend reads.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "png_fixture.h"
#include "quarn/clipboard/bitmap.h"
#include "quarn/clipboard/clipboard_writer.h"
#include "quarn/clipboard/gtk_clipboard.h"

namespace quarn::clipboard {
namespace {

using Bytes = std::vector<std::uint8_t>;

gboolean run_posted(gpointer data) {
  // Takes over the function object that post_to_main allocated and frees it after the run.
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(data));
  (*job)();
  // Removes the source, so each posted job runs once.
  return G_SOURCE_REMOVE;
}

void post_to_main(std::function<void()> job) {
  // GLib lets other threads add sources to the default main context, so a worker can call this.
  // The job runs in a later turn of the loop, never inside this call. No destroy function is
  // given, because run_posted frees the job.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(job)), nullptr);
}

// Runs `work` on a worker thread while this (main) thread turns the main
// loop, so that the clipboard can be set and asked for its content.
template <typename Work>
auto on_worker(Work work) {
  // Optional, so that a result type without a default constructor also works.
  std::optional<decltype(work())> result;
  std::atomic<bool> done = false;
  std::thread worker([&] {
    result.emplace(work());
    // Set only after the result is stored, since the main thread stops turning the loop as soon as
    // it sees the flag.
    done = true;
    // The main thread may be asleep in a blocking iteration with no event on its way; without the
    // wake-up it might never look at `done` again.
    g_main_context_wakeup(nullptr);
  });
  while (!done) g_main_context_iteration(nullptr, TRUE);
  // The worker must have ended before the locals it refers to are used up and destroyed.
  worker.join();
  return std::move(*result);
}

// What another program reads from the clipboard under one target.
Bytes read_clipboard(const std::string& target) {
  // xclip asks this very process for the data when the backend owns the clipboard, and the main
  // loop has to answer. Waiting for the pipe on the main thread would block that answer until the
  // timeout ends xclip.
  return on_worker([&] {
    Bytes out;
    const std::string command = "timeout 20 xclip -selection clipboard -o -t '" + target + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    // Collects raw bytes until fread returns 0, so images with NUL bytes come through whole.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.insert(out.end(), buffer, buffer + n);
    pclose(pipe);
    return out;
  });
}

std::set<std::string> clipboard_targets() {
  // TARGETS is the X11 selection target that lists all the others, one per line in xclip's output.
  // A set is enough because the order does not matter here.
  const Bytes listing = read_clipboard("TARGETS");
  std::istringstream lines(std::string(listing.begin(), listing.end()));
  std::set<std::string> targets;
  for (std::string line; std::getline(lines, line);) targets.insert(line);
  return targets;
}

Bytes part(std::uint8_t kind, const Bytes& body) {
  const auto n = static_cast<std::uint32_t>(body.size());
  // The kind byte, then the length with its lowest byte first: a body of 300 bytes gives 44, 1, 0,
  // 0.
  Bytes out = {kind, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
               static_cast<std::uint8_t>(n >> 24)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes bytes(const std::string& text) { return {text.begin(), text.end()}; }

class GtkClipboardWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("GDK_BACKEND", "x11", 1);
    // The display, xclip and the GDK_BACKEND setting must all be in place before gtk_init, which
    // picks the backend and opens the display.
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests need a display: run them under xvfb-run";
    ASSERT_EQ(std::system("command -v xclip > /dev/null"), 0) << "xclip is needed to read the clipboard back";
    gtk_init();
  }

  tessel::Status write(Bytes list) {
    // clipboard_job blocks until the main thread has set the content, so it has to run on a worker
    // while on_worker turns the loop.
    return on_worker([&] { return clipboard_job(std::move(list), backend_); });
  }

  // Each test gets its own backend, but they all share the one clipboard of the display, so
  // content from an earlier test can still be there.
  GtkClipboardBackend backend_{post_to_main};
};

TEST_F(GtkClipboardWindowTest, AnotherProgramReadsEveryFormatBack) {
  const Bytes text = bytes("Gleis 1 \xE2\x80\x93 Bahnhof \xC3\xBC");
  const Bytes html = bytes("<p>Gleis <b>1</b></p>");
  const Bytes svg = bytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\"/>");
  // The pixels cover opaque, half and fully transparent alpha, and a width of 3 gives BMP rows of
  // 9 bytes that need 3 bytes of padding.
  const Bytes png = testing::make_png(3, 2, 4, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,
                                               9, 9, 9, 255, 200, 100, 50, 255, 1, 2, 3, 4});
  Bytes list;
  for (const Bytes& p : {part(0, text), part(1, html), part(2, svg), part(3, png)}) list.insert(list.end(), p.begin(), p.end());
  auto status = write(list);
  ASSERT_TRUE(status.ok()) << status.error();

  const std::set<std::string> targets = clipboard_targets();
  // UTF8_STRING is not a type the writer names: it is the X11 name for UTF-8 text, which GDK
  // offers beside the text MIME type.
  for (const char* target : {"text/plain", "text/plain;charset=utf-8", "UTF8_STRING", "text/html", "image/png",
                             "image/bmp", "image/svg+xml"})
    EXPECT_TRUE(targets.contains(target)) << target << " is not offered";

  EXPECT_EQ(read_clipboard("text/plain"), text);
  EXPECT_EQ(read_clipboard("text/plain;charset=utf-8"), text);
  EXPECT_EQ(read_clipboard("UTF8_STRING"), text);
  EXPECT_EQ(read_clipboard("text/html"), html);
  EXPECT_EQ(read_clipboard("image/svg+xml"), svg);
  EXPECT_EQ(read_clipboard("image/png"), png);
  EXPECT_EQ(read_clipboard("image/bmp"), *bmp_file_from_png(png));
}

TEST_F(GtkClipboardWindowTest, AListThatDoesNotReadLeavesTheClipboardAsItWas) {
  ASSERT_TRUE(write(part(0, bytes("before"))).ok());
  Bytes list = part(3, testing::make_png(1, 1, 3, {1, 2, 3}));
  // A lone byte after a complete PNG part is too short for a header, so the list fails although
  // its first part is good.
  list.push_back(9);
  EXPECT_EQ(write(list).error(), "clipboard part header is truncated");
  // Both checks are needed: the old text is still there, and the good PNG part was not written
  // alone.
  EXPECT_EQ(read_clipboard("text/plain"), bytes("before"));
  EXPECT_FALSE(clipboard_targets().contains("image/png"));
}

TEST_F(GtkClipboardWindowTest, AnEmptyListLeavesAnEmptyText) {
  // Puts an image on the clipboard first, so that the missing image/png below proves the second
  // write replaced it.
  ASSERT_TRUE(write(part(3, testing::make_png(1, 1, 3, {1, 2, 3}))).ok());
  ASSERT_TRUE(write(Bytes{}).ok());
  const std::set<std::string> targets = clipboard_targets();
  EXPECT_TRUE(targets.contains("text/plain"));
  EXPECT_FALSE(targets.contains("image/png"));
  EXPECT_EQ(read_clipboard("text/plain"), Bytes{});
}

// Another program (xclip, which stays to serve it) takes the clipboard with
// the bytes under one target; waits, turning the main loop, until this
// display sees the target offered (at most 20 s).
bool offer_from_another_program(const std::string& target, const Bytes& data) {
  const std::string path = ::testing::TempDir() + "clipboard_offer";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fwrite(data.data(), 1, data.size(), file);
  std::fclose(file);
  // xclip stays to serve the selection: it must not hold the test's output open (ctest waits for it).
  const std::string command =
      "timeout 60 xclip -selection clipboard -t '" + target + "' -i '" + path + "' < /dev/null > /dev/null 2>&1";
  // xclip goes to the background once it has taken the selection, so the command returns here
  // while a child keeps serving the data.
  if (std::system(command.c_str()) != 0) return false;
  GdkClipboard* clipboard = gdk_display_get_clipboard(gdk_display_get_default());
  // The monotonic clock counts microseconds and is not moved by changes of the system time.
  const gint64 deadline = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  // The change of owner reaches this process as X events, so the formats are updated only while
  // the loop turns.
  while (!gdk_content_formats_contain_mime_type(gdk_clipboard_get_formats(clipboard), target.c_str())) {
    if (g_get_monotonic_time() > deadline) return false;
    // Does not block, so the deadline is checked even when no event comes; the short sleep after
    // it keeps the wait from spinning.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10'000);
  }
  return true;
}

TEST_F(GtkClipboardWindowTest, ReadsTheHtmlAndSvgAnotherProgramOffers) {
  const Bytes html = bytes("<p>Gleis <b>1</b> \xC3\xBC</p>");
  ASSERT_TRUE(offer_from_another_program("text/html", html));
  auto read = on_worker([&] { return backend_.read("text/html", 1 << 20); });
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->value_or(Bytes{}), html);
  // Only HTML is on offer now, so the read succeeds with an empty optional. A missing format is an
  // answer, not an error.
  auto none = on_worker([&] { return backend_.read("image/svg+xml", 1 << 20); });
  ASSERT_TRUE(none.ok()) << none.error();
  EXPECT_FALSE(none->has_value());

  Bytes svg = bytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\">");
  // Padding with spaces to 300,000 bytes makes the data, 300,006 with the closing tag, span at
  // least five chunks of 64 KiB, so the chunk loop and its joins are tested.
  svg.resize(300'000, ' ');
  for (const char c : std::string("</svg>")) svg.push_back(static_cast<std::uint8_t>(c));
  ASSERT_TRUE(offer_from_another_program("image/svg+xml", svg));
  auto whole = on_worker([&] { return backend_.read("image/svg+xml", 1 << 20); });
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(whole->value_or(Bytes{}), svg);
  // The first chunk holds at most 65,536 bytes and fits; the read fails at the chunk that would
  // take the total past 100,000, without returning the part already read.
  auto bounded = on_worker([&] { return backend_.read("image/svg+xml", 100'000); });
  EXPECT_EQ(bounded.error(), "clipboard_read: image/svg+xml: more than 100000 bytes");
}

TEST_F(GtkClipboardWindowTest, ReadsItsOwnOffersBack) {
  ASSERT_TRUE(write(part(1, bytes("<i>ours</i>"))).ok());
  // The backend is now both owner and reader, and the main thread has to serve both sides, so
  // neither may block it.
  auto read = on_worker([&] { return backend_.read("text/html", 1 << 20); });
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->value_or(Bytes{}), bytes("<i>ours</i>"));
}

}  // namespace
}  // namespace quarn::clipboard
