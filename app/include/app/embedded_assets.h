// The table of embedded front-end assets: each record a URL path with a
// leading "/" and its Brotli-compressed bytes, compiled into the program.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct AssetRecord {
  std::string_view key;
  std::span<const std::uint8_t> stored;
  std::size_t decoded_size;
};

// Looks records up by exact key and decodes them.
class EmbeddedAssetProvider {
 public:
  // `records` must be sorted by key, keys unique.
  explicit EmbeddedAssetProvider(std::span<const AssetRecord> records) : records_(records) {}

  const AssetRecord* find(std::string_view key) const;
  // The decoded bytes of an asset, or nothing when the key is not in the table
  // or its stored stream does not decode.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;
  std::span<const AssetRecord> records() const { return records_; }

 private:
  std::span<const AssetRecord> records_;
};

// The table compiled into this program.
EmbeddedAssetProvider compiled_asset_provider();

// Brotli decoding of one stored stream into exactly `decoded_size` bytes.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stored, std::size_t decoded_size);

}  // namespace app
