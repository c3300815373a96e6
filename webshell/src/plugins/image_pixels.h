// Pixel conversions of clipboard images: the desktop hands images over as
// premultiplied BGRA in memory order (cairo's ARGB32 on little-endian
// machines); the page wants straight RGBA.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "webshell/invoke.h"

namespace webshell {

// Rows of `stride` bytes, `width` pixels used of each; answers width * height
// * 4 bytes of straight RGBA, rows top to bottom.
Bytes straight_rgba(std::span<const std::uint8_t> premultiplied_bgra, std::size_t width, std::size_t height,
                    std::size_t stride);

}  // namespace webshell
