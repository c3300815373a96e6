// Small PNG files made in memory for the clipboard tests.
#pragma once

#include <cstdint>
#include <vector>

namespace quarn::clipboard::testing {

// A PNG of width x height pixels; `pixels` holds `channels` bytes a pixel
// (1 grey, 3 RGB, 4 RGBA), rows top to bottom.
std::vector<std::uint8_t> make_png(std::uint32_t width, std::uint32_t height, int channels,
                                   const std::vector<std::uint8_t>& pixels);

}  // namespace quarn::clipboard::testing
