// The shell's managed states and the last-focused-window record. Each state
// is a type of its own; each but Quitting guards its content with its own
// lock, held only for one copy, insert, append, replacement or removal, and
// no code path holds two of these locks at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "webshell/json.h"
#include "webshell/state.h"

namespace quarn {

struct PendingOpensData {
  std::vector<std::string> files;  // paths waiting for the front end, in arrival order
  bool frontend_ready = false;     // true once the front end took its pending files
};

// File paths named before the front end was ready.
class PendingOpens : public webshell::Guarded<PendingOpensData> {};

struct TabPayloadStore {
  std::unordered_map<std::string, webshell::Json> payloads;  // by window label
  // The count of the last tab label made, so that the next one is larger.
  std::optional<std::uint64_t> last_label_count;
};

// The tab payload waiting for each requested window, by window label.
class PendingTabPayloads : public webshell::Guarded<TabPayloadStore> {};

// True while a quit is in progress; every store is sequentially consistent.
class Quitting {
 public:
  void store(bool value) { value_.store(value, std::memory_order_seq_cst); }
  bool load() const { return value_.load(std::memory_order_seq_cst); }

 private:
  std::atomic<bool> value_{false};
};

// The web-service base address given on a command line, if any.
class ServerUrlOverride : public webshell::Guarded<std::optional<std::string>> {};

// The label of the application window that most recently gained the focus;
// shared by the window-event and the menu-event hooks, never cleared.
class LastFocusedWindow : public webshell::Guarded<std::optional<std::string>> {};

}  // namespace quarn
