// The program's reactions to its windows and to the native menu: focus
// tracking, the target of a menu click, and the cooperative quit sequence
// that closes every window other than "main" first, then "main", and ends
// the program when all are gone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quarn/states.h"
#include "quarn/window_labels.h"
#include "webshell/runtime.h"
#include "webshell/window.h"

namespace quarn {

inline constexpr std::string_view kMenuClickEvent = "quarn-menu-click";
inline constexpr std::string_view kCloseCancelledEvent = "close-cancelled";

// The payload of "quarn-menu-click": {"id", "target_window_label"} in that order.
webshell::Json menu_click_payload(std::string_view id, std::string_view target_window_label);

// One step of the quit sequence; `destroyed` is the label of the window
// just destroyed, nothing at the start of a quit.
void continue_quit(webshell::Runtime& runtime, std::optional<std::string_view> destroyed);

void handle_window_event(LastFocusedWindow& last_focused, webshell::Runtime& runtime,
                         const webshell::WindowEvent& event);

// Emits "quarn-menu-click" to all windows, naming the window that is to act
// on the click: the last focused application window while it exists, else
// the first focused application window, else "main"; no event when none
// qualifies.
void handle_menu_event(LastFocusedWindow& last_focused, webshell::Runtime& runtime,
                       const webshell::MenuEvent& event);

// A page refused to close: the quit in progress ends.
void on_close_cancelled(webshell::Runtime& runtime);

}  // namespace quarn
