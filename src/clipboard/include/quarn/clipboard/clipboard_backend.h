// The system clipboard as the clipboard writer sees it: its whole content
// replaced in one step by a list of offers, each one byte block under one or
// more MIME types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tessel/result.h"

namespace quarn::clipboard {

struct ClipboardOffer {
  std::vector<std::string> mime_types;
  std::vector<std::uint8_t> bytes;
};

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  // Replaces the clipboard's content with exactly these offers (an empty
  // list leaves it empty). Called from a worker thread, never from the
  // main thread; returns when the clipboard holds the new content.
  virtual tessel::Status replace(std::vector<ClipboardOffer> offers) = 0;
};

}  // namespace quarn::clipboard
