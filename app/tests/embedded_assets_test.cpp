// The asset table answers decoded bytes by exact key only.
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <string>
#include <vector>

#include "app/embedded_assets.h"

namespace {

// Builds small tables from strings packed with Brotli and reads them back through the provider.
// The records and the provider only view the packed bytes, so the vectors have to stay alive for
// the whole test.
std::vector<std::uint8_t> compress(const std::string& text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
  std::vector<std::uint8_t> out(size);
  EXPECT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  // The encoder has replaced size with the length it wrote, so the spare room is cut off.
  out.resize(size);
  return out;
}

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

TEST(EmbeddedAssets, FindsRecordsByExactKeyAndDecodesThem) {
  const auto empty = compress("");
  const auto page = compress("<html>main</html>");
  const auto doc = compress("manual");
  // Rows stand in key order because the lookup is a binary search; the last number is the decoded
  // length, 17 for "<html>main</html>".
  const app::AssetRecord records[] = {
      {"/doc/en/index.html", doc, 6},
      {"/empty.txt", empty, 0},
      {"/index.html", page, 17},
  };
  app::EmbeddedAssetProvider provider(records);
  EXPECT_EQ(text(*provider.get("/index.html")), "<html>main</html>");
  EXPECT_EQ(text(*provider.get("/doc/en/index.html")), "manual");
  EXPECT_EQ(text(*provider.get("/empty.txt")), "");
  for (const char* missing : {"/doc/en", "index.html", "/INDEX.html", "/index.html ", ""})
    EXPECT_FALSE(provider.get(missing).has_value()) << missing;
}

TEST(EmbeddedAssets, AStreamThatDoesNotDecodeToItsSizeIsNoAsset) {
  const auto page = compress("abc");
  const std::vector<std::uint8_t> garbage = {1, 2, 3, 4};
  // "/short" holds a valid stream of three bytes but declares two, so the output does not fit and
  // decoding fails.
  const app::AssetRecord records[] = {{"/bad", garbage, 3}, {"/short", page, 2}};
  app::EmbeddedAssetProvider provider(records);
  EXPECT_FALSE(provider.get("/bad").has_value());
  EXPECT_FALSE(provider.get("/short").has_value());
}
