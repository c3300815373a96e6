// Which window labels name application windows: the main window, the tab
// windows and the "win-" windows, as opposed to the print preview and the
// help windows. Window events, menu targets and screenshots share the rule.
#pragma once

#include <string_view>

namespace quarn {

// "main", or a label that begins with "tab-" or "win-" (byte-exact).
bool is_app_window_label(std::string_view label);

}  // namespace quarn
