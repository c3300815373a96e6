// The GTK 4 clipboard backend: all offers in one GdkContentProvider, set on
// the default display's clipboard from the main thread; and the reading of
// what the clipboard offers under one MIME type.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "quarn/clipboard/clipboard_backend.h"

namespace quarn::clipboard {

class GtkClipboardBackend final : public ClipboardBackend {
 public:
  // Queues a job to run on the main thread in a later turn of its loop.
  using RunOnMain = std::function<void(std::function<void()>)>;

  explicit GtkClipboardBackend(RunOnMain run_on_main) : run_on_main_(std::move(run_on_main)) {}

  // Hands the offers to the main thread and waits for it to set them; the
  // main thread itself never waits.
  tessel::Status replace(std::vector<ClipboardOffer> offers) override;

  // The bytes the clipboard offers under the MIME type (ours or another
  // program's), nothing when it offers none; more than `max_bytes` fails
  // without reading on. Like `replace`, called from a worker thread.
  tessel::Result<std::optional<std::vector<std::uint8_t>>> read(const std::string& mime_type, std::size_t max_bytes);

 private:
  RunOnMain run_on_main_;
};

}  // namespace quarn::clipboard
