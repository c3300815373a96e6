// The screenshot's window choice.
#include "quarn/screenshot/capture_window.h"

namespace quarn::screenshot {

bool is_app_window_label(std::string_view label) {
  return label == "main" || label.starts_with("tab-") || label.starts_with("win-");
}

std::optional<std::string> choose_capture_window(std::span<const WindowFocus> windows) {
  for (const WindowFocus& window : windows) {
    if (!window.focused.value_or(false)) continue;
    if (is_app_window_label(window.label)) return window.label;
  }
  for (const WindowFocus& window : windows)
    if (window.label == "main") return window.label;
  return std::nullopt;
}

}  // namespace quarn::screenshot
