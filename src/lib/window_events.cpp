// Window events, menu events and the quit sequence.
#include "quarn/window_events.h"

#include <vector>

namespace quarn {

using webshell::Json;
using webshell::Runtime;
using webshell::WindowEvent;

// Sends menu clicks to one window and carries a quit forward window by window. During a quit the
// other windows close first and "main" last; while the quitting flag is set, each destroyed window
// calls continue_quit again until the runtime exits. Focus events record the last focused
// application window, which menu clicks prefer as their target. A cancelled close clears the flag,
// and windows destroyed after that no longer advance the quit.
Json menu_click_payload(std::string_view id, std::string_view target_window_label) {
  Json payload = Json::object();
  payload["id"] = std::string(id);
  payload["target_window_label"] = std::string(target_window_label);
  return payload;
}

void continue_quit(Runtime& runtime, std::optional<std::string_view> destroyed) {
  const std::vector<std::string> windows = runtime.window_labels();
  if (windows.empty()) {
    runtime.exit(0);
    return;
  }
  std::vector<std::string> remaining;
  bool main_listed = false;
  for (const std::string& label : windows) {
    if (label == "main") {
      main_listed = true;
      continue;
    }
    // The list may still name the window whose end is being reported; counting it would leave the
    // quit waiting for a window already gone.
    if (destroyed && label == *destroyed) continue;
    remaining.push_back(label);
  }
  if (!remaining.empty()) {
    // At the start of a quit every other window is asked; later steps wait
    // for the next window to go.
    if (!destroyed)
      for (const std::string& label : remaining) runtime.request_close(label);
    return;
  }
  // If "main" itself was just destroyed it is not asked again, and the exit below follows.
  if (main_listed && destroyed != std::optional<std::string_view>("main")) {
    runtime.request_close("main");
    return;
  }
  runtime.exit(0);
}

void handle_window_event(LastFocusedWindow& last_focused, Runtime& runtime, const WindowEvent& event) {
  switch (event.kind) {
    case WindowEvent::Kind::destroyed:
      if (runtime.state<Quitting>().load()) continue_quit(runtime, event.label);
      break;
    case WindowEvent::Kind::focused:
      if (event.gained_focus && is_app_window_label(event.label)) {
        std::string label = event.label;
        last_focused.with([&](std::optional<std::string>& cell) { cell = std::move(label); });
      }
      break;
    case WindowEvent::Kind::close_requested:
      break;
  }
}

void handle_menu_event(LastFocusedWindow& last_focused, Runtime& runtime, const webshell::MenuEvent& event) {
  const std::string id = event.id;
  const bool emitted = last_focused.with([&](const std::optional<std::string>& cell) {
    // The recorded window may have closed since it had focus. The click then goes to an
    // application window that has focus now, or else to "main"; with neither present it is
    // dropped.
    if (!cell || !is_app_window_label(*cell) || !runtime.has_window(*cell)) return false;
    runtime.emit(kMenuClickEvent, menu_click_payload(id, *cell));
    return true;
  });
  if (emitted) return;
  for (const std::string& label : runtime.window_labels()) {
    if (runtime.is_focused(label).value_or(false) && is_app_window_label(label)) {
      runtime.emit(kMenuClickEvent, menu_click_payload(id, label));
      return;
    }
  }
  if (runtime.has_window("main")) runtime.emit(kMenuClickEvent, menu_click_payload(id, "main"));
}

void on_close_cancelled(Runtime& runtime) { runtime.state<Quitting>().store(false); }

}  // namespace quarn
