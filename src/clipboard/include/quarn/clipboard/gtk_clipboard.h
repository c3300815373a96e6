// The GTK 4 clipboard backend: all offers in one GdkContentProvider, set on
// the default display's clipboard from the main thread.
#pragma once

#include <functional>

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

 private:
  RunOnMain run_on_main_;
};

}  // namespace quarn::clipboard
