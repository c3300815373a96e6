// Unicode text and "HTML Format" blocks, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/clipboard/text_formats.h"

namespace quarn::clipboard {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Pins the exact bytes of both text encoders, so a change of byte order, terminator, line ending
// or offset fails a test. The text cases cover UTF-8 sequences of one to four bytes and an
// embedded NUL. The HTML cases compare the whole block.
std::string as_string(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(UnicodeTextBlock, IsUtf16LittleEndianWithATerminatingNul) {
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"", {0, 0}},
      {"ab", {'a', 0, 'b', 0, 0, 0}},
      {"\xC3\xA9", {0xE9, 0x00, 0, 0}},              // U+00E9
      {"\xE2\x82\xAC", {0xAC, 0x20, 0, 0}},          // U+20AC
      {"\xF0\x9F\x98\x80", {0x3D, 0xD8, 0x00, 0xDE, 0, 0}},  // U+1F600 as a surrogate pair
      {std::string("a\0b", 3), {'a', 0, 0, 0, 'b', 0, 0, 0}},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(unicode_text_block(text), expected) << ::testing::PrintToString(text);
}

// The header lines take 13 + 22 + 20 + 26 + 24 = 105 bytes, the tags up to the fragment 36 and
// those after it 36: 105 + 36 + 36 = 177.
TEST(HtmlFormatBlock, AnEmptyFragmentGivesThe177ByteBlock) {
  const std::string expected =
      "Version:0.9\r\n"
      "StartHTML:0000000105\r\n"
      "EndHTML:0000000177\r\n"
      "StartFragment:0000000141\r\n"
      "EndFragment:0000000141\r\n"
      "<html>\r\n<body>\r\n<!--StartFragment--><!--EndFragment-->\r\n</body>\r\n</html>";
  const Bytes block = html_format_block("");
  EXPECT_EQ(block.size(), 177u);
  EXPECT_EQ(as_string(block), expected);
}

TEST(HtmlFormatBlock, OffsetsPointAtTheDocumentAndTheFragment) {
  const std::string fragment = "<b>\xC3\xA9</b>!";  // 10 bytes of UTF-8
  ASSERT_EQ(fragment.size(), 10u);
  const std::string block = as_string(html_format_block(fragment));
  const std::string expected =
      "Version:0.9\r\n"
      "StartHTML:0000000105\r\n"
      "EndHTML:0000000187\r\n"
      "StartFragment:0000000141\r\n"
      "EndFragment:0000000151\r\n"
      "<html>\r\n<body>\r\n<!--StartFragment-->" +
      fragment + "<!--EndFragment-->\r\n</body>\r\n</html>";
  EXPECT_EQ(block, expected);
  // The offsets written in the header are used here as real positions, counted in bytes: the
  // two-byte character makes the fragment 10 long, so it ends at 141 + 10 = 151.
  EXPECT_EQ(block.substr(105, 6), "<html>");
  EXPECT_EQ(block.substr(141, 10), fragment);
  EXPECT_EQ(block.substr(151, 18), "<!--EndFragment-->");
  EXPECT_EQ(block.size(), 187u);
}

}  // namespace
}  // namespace quarn::clipboard
