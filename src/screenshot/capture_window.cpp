// The screenshot's window choice.
#include "quarn/screenshot/capture_window.h"

#include "quarn/window_labels.h"

namespace quarn::screenshot {

// Makes two passes, so a focused application window wins even when "main" is listed before it.
std::optional<std::string> choose_capture_window(std::span<const WindowFocus> windows) {
  for (const WindowFocus& window : windows) {
    // A failed focus query counts as not focused.
    if (!window.focused.value_or(false)) continue;
    if (quarn::is_app_window_label(window.label)) return window.label;
  }
  for (const WindowFocus& window : windows)
    if (window.label == "main") return window.label;
  return std::nullopt;
}

}  // namespace quarn::screenshot
