// The record-list reader and its UTF-8 texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/clipboard/clipboard_parts.h"
#include "quarn/clipboard/utf8_check.h"
#include "record_list.h"

namespace quarn::clipboard {
namespace {

using testing::Bytes;
using testing::join;
using testing::part;
using testing::part_header;

// Copies a byte view into a string so that it can be compared with a literal.
std::string text_of(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

struct FailureCase {
  // Shown when a case fails; it plays no part in the check.
  const char* name;
  Bytes list;
  std::string error;
};

TEST(ClipboardParts, BadListsAnswerTheirTexts) {
  // The cases also fix the order of the checks. Kind 9 with a length of 4 but 3 bytes behind it is
  // truncated, not unknown, so the length is tested before the kind. A length of 0xFFFFFFFF must
  // not wrap when the 5 header bytes are added, which in 32 bits would give 4. Indexes in the
  // UTF-8 errors count from the start of the part's body: the bad byte in "ab\xFF" is at 2, not at
  // 7. A faulty text fails even when a later text part would replace it.
  const std::vector<FailureCase> cases = {
      {"unknown kind that fits", part(9, "xyz"), "unknown clipboard part 9"},
      {"unknown kind, overlong", join({part_header(9, 4), {'a', 'b', 'c'}}), "clipboard part is truncated"},
      {"text overlong", join({part_header(0, 10), {'a'}}), "clipboard part is truncated"},
      {"length near 2^32", part_header(3, 0xFFFFFFFFu), "clipboard part is truncated"},
      {"largest kind", part(255, ""), "unknown clipboard part 255"},
      {"3 bytes after the last part", join({part(0, "ok"), {0, 1, 0}}), "clipboard part header is truncated"},
      {"1 byte only", {0}, "clipboard part header is truncated"},
      {"4 bytes only", {0, 0, 0, 0}, "clipboard part header is truncated"},
      {"text with a bad byte", part(0, "ab\xFF"), "invalid utf-8 sequence of 1 bytes from index 2"},
      {"text cut in a sequence", part(0, "a\xC3"), "incomplete utf-8 byte sequence from index 1"},
      {"html with a bad byte", part(1, "<p>\x80</p>"), "invalid utf-8 sequence of 1 bytes from index 3"},
      {"bad first text, good second", join({part(0, "\xFF"), part(0, "fine")}),
       "invalid utf-8 sequence of 1 bytes from index 0"},
      {"unknown kind after a good part", join({part(2, "<svg/>"), part(7, "")}), "unknown clipboard part 7"},
  };
  for (const FailureCase& c : cases) {
    auto parsed = parse_clipboard_parts(c.list);
    // Fatal, because the error text below is only there when parsing failed.
    ASSERT_FALSE(parsed.ok()) << c.name;
    EXPECT_EQ(parsed.error(), c.error) << c.name;
  }
}

// The text is a plain view and so is empty when missing, while the other kinds are optional and
// can tell missing from empty.
TEST(ClipboardParts, AnEmptyListHasAnEmptyTextAndNothingElse) {
  auto parsed = parse_clipboard_parts({});
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->text, "");
  EXPECT_FALSE(parsed->html);
  EXPECT_FALSE(parsed->svg);
  EXPECT_FALSE(parsed->png);
}

TEST(ClipboardParts, EveryKindIsReadAndTheLastOfAKindWins) {
  // Text and HTML both come twice. The closing bare header is an HTML part of length 0, which must
  // replace "<b>x</b>" rather than be skipped.
  const Bytes list = join({part(0, "first"), part(1, "<b>x</b>"), part(2, "<svg/>"), part(3, "\x89PNG"),
                           part(0, "second \xC3\xA9"), part_header(1, 0)});
  auto parsed = parse_clipboard_parts(list);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->text, "second \xC3\xA9");
  ASSERT_TRUE(parsed->html);
  EXPECT_EQ(*parsed->html, "") << "a present part of length 0 is present and empty";
  EXPECT_EQ(text_of(*parsed->svg), "<svg/>");
  EXPECT_EQ(text_of(*parsed->png), "\x89PNG");
  // The views point into the request buffer.
  EXPECT_GE(parsed->svg->data(), list.data());
  // With the check above, this shows that the view starts inside the list and not in a copy. The
  // list must therefore outlive `parsed`.
  EXPECT_LT(parsed->svg->data(), list.data() + list.size());
}

// A list that ends right after a header is complete when the length is 0; one byte less would be a
// truncated header.
TEST(ClipboardParts, FiveBytesWithLengthZeroFormAnEmptyPart) {
  auto parsed = parse_clipboard_parts(part_header(3, 0));
  ASSERT_TRUE(parsed.ok());
  ASSERT_TRUE(parsed->png);
  EXPECT_TRUE(parsed->png->empty());
}

TEST(Utf8Check, ErrorTextsFollowTheLongestValidBeginning) {
  // An empty error means valid text. After E0, ED and F4 only part of the continuation range may
  // follow, which rules out overlong forms, surrogates and values above U+10FFFF. So in
  // "\xE0\x80\x80" the second byte is already the offending one and N is 1. In "x\xE2\x82(" the
  // two bytes E2 82 are a valid beginning, so N is 2 and the index is 1. Without the bracket the
  // same bytes are merely incomplete.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain ascii", ""},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", ""},
      {"\xEF\xBF\xBF\xF4\x8F\xBF\xBF", ""},
      {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xC3(", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"x\xE2\x82(", "invalid utf-8 sequence of 2 bytes from index 1"},
      {"\xF0\x9F\x98(", "invalid utf-8 sequence of 3 bytes from index 0"},
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xF5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"ab\xE2\x82", "incomplete utf-8 byte sequence from index 2"},
      {"\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 0"},
      {"\xF0", "incomplete utf-8 byte sequence from index 0"},
  };
  for (const auto& [text, error] : cases) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    // The size is passed along with the pointer, so the check does not depend on a terminating
    // NUL.
    const auto found = utf8_error({data, text.size()});
    // PrintToString escapes the bytes, which keeps a failure message readable for texts that are
    // not valid UTF-8.
    EXPECT_EQ(found.value_or(""), error) << "for " << ::testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace quarn::clipboard
