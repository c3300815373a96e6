// A clipboard backend for tests: remembers what it was given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quarn/clipboard/clipboard_backend.h"

namespace quarn::clipboard::testing {

class FakeClipboard final : public ClipboardBackend {
 public:
  tessel::Status replace(std::vector<ClipboardOffer> offers) override {
    ++replacements;
    content = std::move(offers);
    return tessel::ok_status();
  }

  // The bytes offered under a MIME type, or nothing.
  std::optional<std::vector<std::uint8_t>> bytes_for(const std::string& mime_type) const {
    for (const ClipboardOffer& offer : content)
      for (const std::string& type : offer.mime_types)
        if (type == mime_type) return offer.bytes;
    return std::nullopt;
  }

  std::vector<std::string> mime_types() const {
    std::vector<std::string> types;
    for (const ClipboardOffer& offer : content) types.insert(types.end(), offer.mime_types.begin(), offer.mime_types.end());
    return types;
  }

  int replacements = 0;
  std::vector<ClipboardOffer> content;
};

}  // namespace quarn::clipboard::testing
