// Timing tool for the earcut comparison: makes a deterministic outline of
// about n vertices (shape "star": random radii in [0.3, 1.3); "blob": radii
// within 2% of 1; "spiral": a spiral band), writes it as little-endian f64
// pairs for the script to hand to earcut (unless the file is "-"), and times
// triangulatePolygon on it. Built natively and for wasm32-wasi by
// compare.mjs; prints one JSON line.
//
//   triangulate_tool <shape> <n> <outline file | -> <repeats>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geom2d/triangulate.h"
#include "geom2d_property_cases.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: triangulate_tool <star|blob|spiral> <n> <outline file> <repeats>\n", stderr);
    return 2;
  }
  const std::uint64_t n = std::strtoull(argv[2], nullptr, 10);
  const int repeats = std::max(1, std::atoi(argv[4]));
  std::vector<tessel::Point2> outline;
  if (std::strcmp(argv[1], "star") == 0) {
    outline = tessel::property_cases::star_outline(n, 1, false);
  } else if (std::strcmp(argv[1], "blob") == 0) {
    outline = tessel::property_cases::blob_outline(n, 1);
  } else if (std::strcmp(argv[1], "spiral") == 0) {
    outline = tessel::property_cases::spiral_outline(n / 2, 1);
  } else {
    std::fprintf(stderr, "triangulate_tool: unknown shape %s\n", argv[1]);
    return 2;
  }

  if (std::strcmp(argv[3], "-") != 0) {
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr) {
      std::fprintf(stderr, "triangulate_tool: cannot write %s\n", argv[3]);
      return 1;
    }
    for (const tessel::Point2& p : outline) {
      const double xy[2] = {p.x, p.y};
      std::fwrite(xy, sizeof xy, 1, file);
    }
    std::fclose(file);
  }

  std::vector<double> milliseconds;
  std::size_t triangles = 0;
  for (int r = 0; r < repeats; ++r) {
    const auto start = std::chrono::steady_clock::now();
    const auto result = tessel::triangulatePolygon(outline, false);
    const auto stop = std::chrono::steady_clock::now();
    milliseconds.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    triangles = result ? result->size() / 3 : 0;
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("{\"shape\":\"%s\",\"n\":%zu,\"triangles\":%zu,\"medianMs\":%.6f,\"minMs\":%.6f}\n",
              argv[1], outline.size(), triangles, milliseconds[milliseconds.size() / 2],
              milliseconds.front());
  return 0;
}
