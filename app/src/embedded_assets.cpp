// Lookup and Brotli decoding of the embedded asset records.
#include "app/embedded_assets.h"

#include <algorithm>

#include <brotli/decode.h>

namespace app {

const AssetRecord* EmbeddedAssetProvider::find(std::string_view key) const {
  auto it = std::lower_bound(records_.begin(), records_.end(), key,
                             [](const AssetRecord& record, std::string_view k) { return record.key < k; });
  if (it == records_.end() || it->key != key) return nullptr;
  return &*it;
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetProvider::get(std::string_view key) const {
  const AssetRecord* record = find(key);
  if (record == nullptr) return std::nullopt;
  return brotli_decode(record->stored, record->decoded_size);
}

std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stored, std::size_t decoded_size) {
  std::vector<std::uint8_t> out(decoded_size);
  std::size_t out_size = decoded_size;
  // An empty output buffer still needs a valid pointer for the decoder.
  std::uint8_t scratch = 0;
  auto result = BrotliDecoderDecompress(stored.size(), stored.data(), &out_size, out.empty() ? &scratch : out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != decoded_size) return std::nullopt;
  return out;
}

}  // namespace app
