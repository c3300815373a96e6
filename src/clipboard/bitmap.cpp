// PNG to bitmap. libpng's simplified reader decodes and converts grey,
// palette, 16-bit and alpha-less images to 8-bit RGBA; the pixel memory is
// checked against the limit before it is reserved.
#include "quarn/clipboard/bitmap.h"

#include <png.h>

#include <string>

namespace quarn::clipboard {
namespace {

// Frees libpng's reader state on every path.
struct PngImage {
  // Zeroed at the start, so the destructor can run even if no read was begun; libpng refuses a
  // structure without the version set in the constructor.
  png_image image{};
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

// libpng leaves its reason in the message field; an empty one is replaced, so the error text is
// never blank after the colon.
tessel::Error decode_error(const png_image& image) {
  return tessel::fail(std::string("PNG decode failed: ") + (image.message[0] != '\0' ? image.message : "unknown error"));
}

// Low byte first, as BMP requires whatever the host's byte order: 0x1234 is written as 34 12.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

}  // namespace

// Works in two steps: the first reads the header and yields the dimensions, the second decodes the
// pixels. The size check sits between them, so an oversized image is turned down before its buffer
// is reserved.
tessel::Result<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png, std::size_t memory_limit) {
  PngImage reader;
  if (png_image_begin_read_from_memory(&reader.image, png.data(), png.size()) == 0) return decode_error(reader.image);
  reader.image.format = PNG_FORMAT_RGBA;
  // 16-bit images without gamma information are taken as sRGB, like 8-bit ones.
  reader.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  const std::size_t width = reader.image.width;
  const std::size_t height = reader.image.height;
  // Dividing the limit avoids a product that could overflow. With a limit of 4000 bytes and a
  // width of 10, 4000 / 4 / 10 allows 100 rows. The zero test guards the division.
  if (width != 0 && height > memory_limit / 4 / width)
    return tessel::fail("PNG decode failed: a " + std::to_string(reader.image.width) + " x " +
                        std::to_string(reader.image.height) + " image needs more than " +
                        std::to_string(memory_limit) + " bytes");
  RgbaImage decoded;
  decoded.width = reader.image.width;
  decoded.height = reader.image.height;
  decoded.pixels.resize(width * height * 4);
  // A stride of 0 means tightly packed rows, which matches the buffer size; no background is
  // needed because the alpha channel is kept.
  if (png_image_finish_read(&reader.image, nullptr, decoded.pixels.data(), 0, nullptr) == 0)
    return decode_error(reader.image);
  return decoded;
}

// Blends each channel with white in integers, where 127 rounds to nearest. Alpha 255 keeps the
// colour, alpha 0 gives 255, and black at alpha 128 gives (0 + 127 * 255 + 127) / 255 = 127.
// Trailing bytes short of a whole pixel are dropped.
std::vector<std::uint8_t> flatten_over_white(std::span<const std::uint8_t> rgba) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(rgba.size() / 4 * 3);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const unsigned a = rgba[i + 3];
    for (std::size_t c = 0; c < 3; ++c)
      rgb.push_back(static_cast<std::uint8_t>((rgba[i + c] * a + (255 - a) * 255 + 127) / 255));
  }
  return rgb;
}

// Expects width * height * 3 bytes in rgb and does not check it. Rows are padded to a multiple of
// four bytes: a width of 3 gives 9 bytes, stored as 12.
std::vector<std::uint8_t> bmp_file(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height) {
  const std::size_t row_size = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  const std::size_t image_size = row_size * height;
  const std::size_t offset = kBmpFileHeaderSize + kBmpInfoHeaderSize;
  std::vector<std::uint8_t> out;
  out.reserve(offset + image_size);
  out.push_back('B');
  out.push_back('M');
  put_u32(out, static_cast<std::uint32_t>(offset + image_size));
  put_u16(out, 0);
  put_u16(out, 0);
  put_u32(out, static_cast<std::uint32_t>(offset));
  put_u32(out, kBmpInfoHeaderSize);
  put_u32(out, width);
  put_u32(out, height);
  put_u16(out, 1);   // planes
  put_u16(out, 24);  // bits per pixel
  put_u32(out, 0);   // BI_RGB
  put_u32(out, static_cast<std::uint32_t>(image_size));
  put_u32(out, 0);  // horizontal resolution
  put_u32(out, 0);  // vertical resolution
  put_u32(out, 0);  // colours used
  put_u32(out, 0);  // important colours
  const std::size_t padding = row_size - static_cast<std::size_t>(width) * 3;
  // A positive height in the header means bottom-up rows, so the last row goes first. The
  // decrement inside the condition lets row 0 run and skips the loop at height 0.
  for (std::uint32_t row = height; row-- > 0;) {
    const std::uint8_t* pixel = rgb.data() + static_cast<std::size_t>(row) * width * 3;
    for (std::uint32_t x = 0; x < width; ++x, pixel += 3) {
      // BMP stores blue, green, red.
      out.push_back(pixel[2]);
      out.push_back(pixel[1]);
      out.push_back(pixel[0]);
    }
    out.insert(out.end(), padding, 0);
  }
  return out;
}

tessel::Result<std::vector<std::uint8_t>> bmp_file_from_png(std::span<const std::uint8_t> png) {
  auto decoded = decode_png_rgba(png);
  if (!decoded) return std::move(decoded).take_error();
  return bmp_file(flatten_over_white(decoded->pixels), decoded->width, decoded->height);
}

}  // namespace quarn::clipboard
