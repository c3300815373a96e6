// The clipboard job against a fake clipboard: which offers a write makes, in
// which order, and what a failure leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_clipboard.h"
#include "png_fixture.h"
#include "record_list.h"
#include "quarn/clipboard/bitmap.h"
#include "quarn/clipboard/clipboard_writer.h"

namespace quarn::clipboard {
namespace {

using testing::Bytes;
using testing::FakeClipboard;
using testing::join;
using testing::make_png;
using testing::part;

Bytes bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Runs the whole job, parsing included, so the tests below feed raw record lists and see only what
// reaches the backend.
tessel::Status write(FakeClipboard& clipboard, Bytes list) { return clipboard_job(std::move(list), clipboard); }

// The two types of the single text offer, in the order they are offered; the cases below rely on
// that order.
const std::vector<std::string> kText = {"text/plain;charset=utf-8", "text/plain"};

// The list gives text, HTML, SVG, PNG, but the offers come out in the writer's own order, whatever
// the order of the parts.
TEST(ClipboardWrite, AllPartsAreOfferedTogetherInOrder) {
  FakeClipboard clipboard;
  const Bytes png = make_png(1, 1, 4, {0, 100, 255, 128});
  auto status = write(clipboard, join({part(0, bytes("plain \xC3\xA9")), part(1, bytes("<i>x</i>")),
                                      part(2, bytes("<svg/>")), part(3, png)}));
  ASSERT_TRUE(status.ok()) << status.error();
  // One replacement for all formats means that no other program can find the clipboard holding
  // only some of them.
  EXPECT_EQ(clipboard.replacements, 1);
  EXPECT_EQ(clipboard.mime_types(), (std::vector<std::string>{"image/svg+xml", "image/png", "image/bmp", "text/html",
                                                              "text/plain;charset=utf-8", "text/plain"}));
  EXPECT_EQ(clipboard.bytes_for("image/svg+xml"), bytes("<svg/>"));
  EXPECT_EQ(clipboard.bytes_for("image/png"), png);
  // Compared with the converter's own output, so this checks that the right bytes are offered; the
  // BMP layout is checked in the bitmap tests.
  EXPECT_EQ(clipboard.bytes_for("image/bmp"), *bmp_file_from_png(png));
  EXPECT_EQ(clipboard.bytes_for("text/html"), bytes("<i>x</i>"));
  EXPECT_EQ(clipboard.bytes_for("text/plain"), bytes("plain \xC3\xA9"));
  EXPECT_EQ(clipboard.bytes_for("text/plain;charset=utf-8"), bytes("plain \xC3\xA9"));
}

TEST(ClipboardWrite, WhatEachListLeaves) {
  const Bytes png = make_png(2, 1, 3, {1, 2, 3, 4, 5, 6});
  struct Case {
    const char* name;
    Bytes list;
    std::vector<std::string> types;
  };
  // An empty SVG part is dropped while an empty HTML part is kept. Every row ends with the text
  // types, because the text is offered even when no part gave one.
  const std::vector<Case> cases = {
      {"empty list: an empty text only", {}, kText},
      {"png only: png, bitmap, empty text", part(3, png), {"image/png", "image/bmp", kText[0], kText[1]}},
      {"empty svg is not offered", part(2, Bytes{}), kText},
      {"empty html is offered", part(1, Bytes{}), {"text/html", kText[0], kText[1]}},
  };
  for (const Case& c : cases) {
    FakeClipboard clipboard;
    auto status = write(clipboard, c.list);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.error();
    EXPECT_EQ(clipboard.mime_types(), c.types) << c.name;
    // No case has a text part, so the offer must be there and hold zero bytes; a missing offer
    // would give nullopt and fail.
    EXPECT_EQ(clipboard.bytes_for("text/plain"), Bytes{}) << c.name;
  }
}

TEST(ClipboardWrite, TheLastTextPartIsWritten) {
  FakeClipboard clipboard;
  ASSERT_TRUE(write(clipboard, join({part(0, bytes("one")), part(0, bytes("two"))})).ok());
  EXPECT_EQ(clipboard.bytes_for("text/plain"), bytes("two"));
}

TEST(ClipboardWrite, ABadPngKeepsWhatCameBeforeIt) {
  FakeClipboard clipboard;
  const Bytes not_png = bytes("not a png at all");
  // The text part comes first in the list but last among the offers, so the failed decode cuts it
  // off, while the SVG survives.
  auto status = write(clipboard, join({part(0, bytes("text")), part(2, bytes("<svg/>")), part(3, not_png)}));
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(status.error().starts_with("PNG decode failed: ")) << status.error();
  EXPECT_EQ(clipboard.mime_types(), (std::vector<std::string>{"image/svg+xml", "image/png"}));
  // The PNG bytes are offered as they came, before the decoder sees them, so even undecodable ones
  // are on the clipboard.
  EXPECT_EQ(clipboard.bytes_for("image/png"), not_png);

  // An empty PNG part is not offered but is still decoded, and that fails. No offer was made
  // before it, so the backend gets an empty list, which clears the clipboard.
  FakeClipboard empty_png;
  status = write(empty_png, part(3, Bytes{}));
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(status.error().starts_with("PNG decode failed: ")) << status.error();
  EXPECT_EQ(empty_png.replacements, 1) << "the clipboard is emptied";
  EXPECT_TRUE(empty_png.content.empty());
}

TEST(ClipboardWrite, ListsThatDoNotReadLeaveTheClipboardAlone) {
  FakeClipboard clipboard;
  // The second record is complete: kind 9, length 1 in little-endian order, then one body byte.
  // Only its kind is wrong.
  auto status = write(clipboard, join({part(0, bytes("ok")), {9, 1, 0, 0, 0, 'x'}}));
  EXPECT_EQ(status.error(), "unknown clipboard part 9");
  status = write(clipboard, join({part(2, bytes("<svg/>")), {0, 0}}));
  EXPECT_EQ(status.error(), "clipboard part header is truncated");
  // The valid PNG ahead of the broken HTML must not be written: the list is parsed to its end
  // before any offer is made.
  status = write(clipboard, join({part(3, make_png(1, 1, 3, {1, 2, 3})), part(1, bytes("\xC3"))}));
  EXPECT_EQ(status.error(), "incomplete utf-8 byte sequence from index 0");
  // Counts over all three writes above, which share one clipboard.
  EXPECT_EQ(clipboard.replacements, 0);
}

}  // namespace
}  // namespace quarn::clipboard
