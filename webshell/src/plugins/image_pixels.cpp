// Premultiplied BGRA to straight RGBA.
#include "image_pixels.h"

namespace webshell {

// Undoes the alpha multiplication pixel by pixel and swaps blue with red, stepping the input by
// stride and packing the output rows without gaps.
Bytes straight_rgba(std::span<const std::uint8_t> premultiplied_bgra, std::size_t width, std::size_t height,
                    std::size_t stride) {
  Bytes out(width * height * 4);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = premultiplied_bgra.data() + y * stride;
    std::uint8_t* to = out.data() + y * width * 4;
    for (std::size_t x = 0; x < width; ++x, row += 4, to += 4) {
      const unsigned alpha = row[3];
      // No colour can be recovered here and the division would be by zero.
      if (alpha == 0) continue;
      // Rounded back to the straight value, capped where rounding overshoots.
      auto channel = [alpha](unsigned premultiplied) {
        // Half of alpha rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        const unsigned value = (premultiplied * 255 + alpha / 2) / alpha;
        return static_cast<std::uint8_t>(value > 255 ? 255 : value);
      };
      to[0] = channel(row[2]);
      to[1] = channel(row[1]);
      to[2] = channel(row[0]);
      to[3] = static_cast<std::uint8_t>(alpha);
    }
  }
  return out;
}

}  // namespace webshell
