// The asset table compiled into this program: the index written by the
// build step over the blob that `asset_blob.S` embeds.
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/embedded_assets.h"

extern "C" const unsigned char quarn_asset_blob[];

namespace app {
namespace {

struct IndexRow {
  const char* key;
  std::size_t offset;
  std::size_t stored_size;
  std::size_t decoded_size;
};

constexpr IndexRow kIndex[] = {
#include "assets_index.inc"
};

constexpr std::size_t kCount = sizeof(kIndex) / sizeof(kIndex[0]);

std::array<AssetRecord, kCount> make_records() {
  std::array<AssetRecord, kCount> records{};
  for (std::size_t i = 0; i < kCount; ++i) {
    records[i] = AssetRecord{kIndex[i].key, {quarn_asset_blob + kIndex[i].offset, kIndex[i].stored_size},
                             kIndex[i].decoded_size};
  }
  return records;
}

}  // namespace

EmbeddedAssetProvider compiled_asset_provider() {
  static const std::array<AssetRecord, kCount> records = make_records();
  return EmbeddedAssetProvider(records);
}

}  // namespace app
