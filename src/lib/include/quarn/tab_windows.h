// Tab windows: the label rule, the payload store's two operations, the two
// tab commands, and the window request through which every window the
// shell opens itself is built on the main thread in a later turn of the
// event loop than the request that asked for it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarn/commands.h"
#include "quarn/states.h"
#include "webshell/runtime.h"
#include "webshell/window.h"

namespace quarn {

inline constexpr std::string_view kTabWindowUrl = "index.html#loadfromparent";
inline constexpr std::string_view kTabWindowTitle = "Quarn 5";
inline constexpr double kTabWindowWidth = 800;
inline constexpr double kTabWindowHeight = 600;

// Whole milliseconds since the Unix epoch, rounded down; 0 before it.
std::uint64_t epoch_milliseconds(std::chrono::system_clock::time_point now);

// The count of the next tab label: the clock's, or one more than the last
// label's when the clock has not moved past it, so that labels made within
// one millisecond stay apart and every label is larger than the one before.
std::uint64_t next_tab_count(std::uint64_t now_ms, std::optional<std::uint64_t> last);

// "tab-" followed by the count in decimal.
std::string tab_label(std::uint64_t count);

// Makes a fresh tab label and stores the payload under it, in one holding
// of the store's lock; answers the label.
std::string store_tab_payload(PendingTabPayloads& store, webshell::Json payload,
                              std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Removes the payload stored under the label and answers it, or null.
webshell::Json take_tab_payload(PendingTabPayloads& store, std::string_view label);

// Has the main thread build the window in a later turn of the event loop.
// A failed build is one line on standard error: the operation's name,
// ": failed to build ", the label, ": " and the window shell's error.
void request_window(webshell::Runtime& runtime, std::string_view operation, webshell::WindowSpec spec);

// The window of a tab: label, the tab page, title and inner size, nothing else.
webshell::WindowSpec tab_window_spec(std::string label, std::string title, double width, double height);

// The commands: the payload is stored before the answer leaves, and the
// answer (the label) leaves before the window exists.
tessel::Result<webshell::Json> open_new_tab_with_payload(webshell::Runtime& runtime, NewTabRequest request);
tessel::Result<webshell::Json> take_new_tab_payload_for_current_window(webshell::Runtime& runtime,
                                                                       std::string_view caller);

}  // namespace quarn
