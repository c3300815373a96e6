// The bitmap the clipboard gets beside a PNG: the PNG decoded to 8-bit RGBA,
// its transparency flattened over white, written as a 24-bit BMP with
// bottom-up BGR rows padded to 4 bytes. The device-independent bitmap is
// that file without its 14-byte file header.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tessel/result.h"

namespace quarn::clipboard {

// Decoding may allocate at most this many bytes for the pixels.
inline constexpr std::size_t kPngMemoryLimit = 512u * 1024 * 1024;

inline constexpr std::size_t kBmpFileHeaderSize = 14;
inline constexpr std::size_t kBmpInfoHeaderSize = 40;

struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom
};

// Decodes a PNG file held in memory to 8-bit RGBA.
tessel::Result<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> png, std::size_t memory_limit = kPngMemoryLimit);

// Composites RGBA pixels over white: c' = (c * a + (255 - a) * 255 + 127) / 255
// per channel; 3 bytes (red, green, blue) out for every 4 in.
std::vector<std::uint8_t> flatten_over_white(std::span<const std::uint8_t> rgba);

// A 24-bit BMP file of width x height RGB pixels given top row first.
std::vector<std::uint8_t> bmp_file(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height);

// The BMP file made from a PNG: decode, flatten over white, encode.
tessel::Result<std::vector<std::uint8_t>> bmp_file_from_png(std::span<const std::uint8_t> png);

// The device-independent bitmap inside a BMP file: its info header and rows.
inline std::span<const std::uint8_t> dib_of_bmp_file(std::span<const std::uint8_t> bmp) {
  return bmp.subspan(kBmpFileHeaderSize);
}

}  // namespace quarn::clipboard
