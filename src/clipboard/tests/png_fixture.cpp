// PNG fixtures written with libpng's simplified writer.
#include "png_fixture.h"

#include <png.h>

#include <stdexcept>

namespace quarn::clipboard::testing {

// Encodes raw pixels as PNG in two passes: a first call without a buffer has libpng report the
// size needed, a second one writes the bytes.
std::vector<std::uint8_t> make_png(std::uint32_t width, std::uint32_t height, int channels,
                                   const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  // A channel count other than 1 or 3 is taken as RGBA, so the pixels must then hold four bytes
  // each.
  image.format = channels == 1 ? PNG_FORMAT_GRAY : channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error(image.message);
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr))
    throw std::runtime_error(image.message);
  png.resize(size);
  return png;
}

}  // namespace quarn::clipboard::testing
