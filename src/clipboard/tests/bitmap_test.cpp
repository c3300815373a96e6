// PNG to bitmap: decoding, flattening over white and the BMP layout.
#include <gtest/gtest.h>

#include <vector>

#include "png_fixture.h"
#include "quarn/clipboard/bitmap.h"

namespace quarn::clipboard {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::make_png;

// Reads a little-endian number. The top byte is cast before its shift because a byte promotes to a
// signed int, where a value from 128 up would reach the sign bit.
std::uint32_t u32_at(const Bytes& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

TEST(FlattenOverWhite, RoundsHalfUp) {
  struct Case {
    Bytes rgba;
    Bytes rgb;
  };
  // In the third case alpha is 128, so white weighs 127. Red gives (0 + 32385 + 127) / 255 = 127,
  // green (12800 + 32385 + 127) / 255 = 177 and blue (32640 + 32385 + 127) / 255 = 255, each cut
  // to a whole number.
  const std::vector<Case> cases = {
      {{10, 20, 30, 255}, {10, 20, 30}},
      {{10, 20, 30, 0}, {255, 255, 255}},
      {{0, 100, 255, 128}, {127, 177, 255}},
      {{0, 0, 0, 1}, {254, 254, 254}},
      {{255, 255, 255, 77}, {255, 255, 255}},
      {{1, 2, 3, 255, 4, 5, 6, 0}, {1, 2, 3, 255, 255, 255}},
  };
  for (const Case& c : cases) EXPECT_EQ(flatten_over_white(c.rgba), c.rgb);
}

TEST(BmpFromPng, OneHalfTransparentPixel) {
  auto bmp = bmp_file_from_png(make_png(1, 1, 4, {0, 100, 255, 128}));
  ASSERT_TRUE(bmp.ok()) << bmp.error();
  // One pixel takes 3 bytes and is padded to 4, so the file is 54 + 4 = 58 bytes, and 44 once the
  // 14-byte file header is gone.
  const Bytes expected = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
      4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // info header
      255, 177, 127, 0,  // blue, green, red, padding
  };
  EXPECT_EQ(*bmp, expected);
  const auto dib = dib_of_bmp_file(*bmp);
  EXPECT_EQ(dib.size(), 44u);
  EXPECT_EQ(Bytes(dib.begin(), dib.begin() + 4), (Bytes{40, 0, 0, 0}));
}

TEST(BmpFromPng, RowsAreBottomUpAndPaddedToFourBytes) {
  // Width 2: rows of 6 pixel bytes and 2 zero bytes; width 4: 12-byte rows.
  {
    auto bmp = bmp_file_from_png(make_png(2, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_TRUE(bmp.ok()) << bmp.error();
    ASSERT_EQ(bmp->size(), 54u + 16u);
    EXPECT_EQ(u32_at(*bmp, 34), 16u) << "image size";
    const Bytes rows(bmp->begin() + 54, bmp->end());
    // The second image row, 7 to 12, comes first, and each pixel is turned round: 7, 8, 9 becomes
    // 9, 8, 7.
    EXPECT_EQ(rows, (Bytes{9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}));
  }
  {
    // One grey value must fill all three channels, and four pixels make 12 bytes, which need no
    // padding.
    Bytes grey = {0, 50, 100, 150, 200, 250, 1, 2};  // 4 x 2 grey pixels
    auto bmp = bmp_file_from_png(make_png(4, 2, 1, grey));
    ASSERT_TRUE(bmp.ok()) << bmp.error();
    ASSERT_EQ(bmp->size(), 54u + 24u);
    // Offsets 18 and 22 hold the width and height, here different so that a swap would show.
    EXPECT_EQ(u32_at(*bmp, 18), 4u);
    EXPECT_EQ(u32_at(*bmp, 22), 2u);
    const Bytes rows(bmp->begin() + 54, bmp->end());
    EXPECT_EQ(rows, (Bytes{200, 200, 200, 250, 250, 250, 1, 1, 1, 2, 2, 2, 0, 0, 0, 50, 50, 50, 100, 100, 100, 150,
                           150, 150}));
  }
}

TEST(DecodePng, BadInputAndTheMemoryLimitAreErrors) {
  const Bytes not_png = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  for (const Bytes& bytes : {not_png, Bytes{}}) {
    auto decoded = decode_png_rgba(bytes);
    ASSERT_FALSE(decoded.ok());
    EXPECT_TRUE(decoded.error().starts_with("PNG decode failed: ")) << decoded.error();
  }
  // The start of the file is intact here, so a check of the signature alone would not catch this
  // one.
  Bytes cut = make_png(8, 8, 4, Bytes(8 * 8 * 4, 9));
  cut.resize(cut.size() - 20);
  EXPECT_FALSE(decode_png_rgba(cut).ok());

  // The pixels need 16 * 16 * 4 = 1024 bytes. A limit of exactly that passes and one byte less
  // fails, which fixes the limit as inclusive.
  const Bytes png = make_png(16, 16, 4, Bytes(16 * 16 * 4, 0));
  EXPECT_TRUE(decode_png_rgba(png, 16 * 16 * 4).ok());
  auto limited = decode_png_rgba(png, 16 * 16 * 4 - 1);
  ASSERT_FALSE(limited.ok());
  EXPECT_EQ(limited.error(), "PNG decode failed: a 16 x 16 image needs more than 1023 bytes");
}

}  // namespace
}  // namespace quarn::clipboard
