// The body of the clipboard_write command: the raw record list from the
// page, read and written to the clipboard in one go, on a worker thread.
#pragma once

#include <cstdint>
#include <vector>

#include "quarn/clipboard/clipboard_backend.h"
#include "quarn/clipboard/clipboard_parts.h"
#include "tessel/result.h"

namespace quarn::clipboard {

// Writes the parts as one set of offers, in this order: "image/svg+xml" (a
// non-empty SVG part), "image/png" (a non-empty PNG part), "image/bmp" (the
// PNG as a bitmap file), "text/html" (the fragment, also when empty) and the
// text under "text/plain;charset=utf-8" and "text/plain" (always, also when
// empty). A PNG that does not decode ends the list there: the clipboard gets
// the offers made before it and the decoder's error is the result.
tessel::Status write_clipboard(const ClipboardParts& parts, ClipboardBackend& backend);

// Reads the owned copy of the record list and writes it; the clipboard is
// left alone when the list does not read. Runs on a worker thread, never the
// main thread; the command replies null on success.
tessel::Status clipboard_job(std::vector<std::uint8_t> request, ClipboardBackend& backend);

}  // namespace quarn::clipboard
