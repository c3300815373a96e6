// Which window's web view a screenshot shows: the focused application
// window, else the main window.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace quarn::screenshot {

// One web-view window as the window shell lists it, with the answer of its
// focus query (nothing when the query failed).
struct WindowFocus {
  std::string label;
  std::optional<bool> focused;
};

// Walks the windows in the order given and takes the first focused
// application window; windows whose focus query failed are skipped. Without
// one, takes "main" if it is listed; otherwise nothing.
std::optional<std::string> choose_capture_window(std::span<const WindowFocus> windows);

}  // namespace quarn::screenshot
