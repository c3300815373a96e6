// Tab windows and their payloads.
#include "quarn/tab_windows.h"

#include <cstdio>
#include <utility>

namespace quarn {

using webshell::Json;
using webshell::Runtime;
using webshell::WindowSpec;

// Opens a tab window and hands its start data over through a shared store. The opening call files
// the payload under a fresh label built from the clock, requests a window with that same label,
// and answers the label. The new window later collects the payload by its own label. Storing comes
// before the window request, so the data is in place when the window asks. Collecting removes the
// entry, so asking twice yields null the second time.
std::uint64_t epoch_milliseconds(std::chrono::system_clock::time_point now) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return since > 0 ? static_cast<std::uint64_t>(since) : 0;
}

// Counts keep rising even within one millisecond or after the clock is set back: with a last count
// of 1000, a time of 1000 or 990 gives 1001, while 1005 is used as it is.
std::uint64_t next_tab_count(std::uint64_t now_ms, std::optional<std::uint64_t> last) {
  if (last && now_ms <= *last) return *last + 1;
  return now_ms;
}

std::string tab_label(std::uint64_t count) { return "tab-" + std::to_string(count); }

std::string store_tab_payload(PendingTabPayloads& store, Json payload, std::chrono::system_clock::time_point now) {
  const std::uint64_t now_ms = epoch_milliseconds(now);
  return store.with([&](TabPayloadStore& pending) {
    const std::uint64_t count = next_tab_count(now_ms, pending.last_label_count);
    pending.last_label_count = count;
    std::string label = tab_label(count);
    pending.payloads.insert_or_assign(label, std::move(payload));
    return label;
  });
}

Json take_tab_payload(PendingTabPayloads& store, std::string_view label) {
  return store.with([&](TabPayloadStore& pending) {
    auto entry = pending.payloads.find(std::string(label));
    if (entry == pending.payloads.end()) return Json(nullptr);
    Json payload = std::move(entry->second);
    pending.payloads.erase(entry);
    return payload;
  });
}

void request_window(Runtime& runtime, std::string_view operation, WindowSpec spec) {
  // The job owns its operation text and spec, because the caller's view may be gone if the job
  // runs after this function returns. The runtime is held by reference and must outlive the job.
  runtime.run_on_main([&runtime, operation = std::string(operation), spec = std::move(spec)] {
    if (auto built = runtime.create_window(spec); !built)
      std::fprintf(stderr, "%s: failed to build %s: %s\n", operation.c_str(), spec.label.c_str(),
                   built.error().c_str());
  });
}

WindowSpec tab_window_spec(std::string label, std::string title, double width, double height) {
  WindowSpec spec;
  spec.label = std::move(label);
  spec.url = std::string(kTabWindowUrl);
  spec.title = std::move(title);
  spec.width = width;
  spec.height = height;
  return spec;
}

tessel::Result<Json> open_new_tab_with_payload(Runtime& runtime, NewTabRequest request) {
  std::string label = store_tab_payload(runtime.state<PendingTabPayloads>(), std::move(request.payload));
  request_window(runtime, "open_new_tab_with_payload",
                 tab_window_spec(label, request.title.value_or(std::string(kTabWindowTitle)),
                                 request.width.value_or(kTabWindowWidth), request.height.value_or(kTabWindowHeight)));
  return Json(std::move(label));
}

tessel::Result<Json> take_new_tab_payload_for_current_window(Runtime& runtime, std::string_view caller) {
  return take_tab_payload(runtime.state<PendingTabPayloads>(), caller);
}

}  // namespace quarn
