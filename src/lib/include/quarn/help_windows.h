// Help windows: the manual and other reading matter in windows of their own
// under labels the front end chooses, each with its own empty menu, on a
// page of the application or an outside address, kept on their own pages by
// a navigation rule that hands every other web link to the system browser.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quarn/commands.h"
#include "quarn/web_url.h"
#include "webshell/runtime.h"

namespace quarn {

// The host of the application's own pages (quarn://localhost/...).
inline constexpr std::string_view kOwnPageHost = "localhost";

// Whether the help window opens `url` as an outside address: its first
// bytes are exactly "http://" or "https://"; anything else is a page path.
bool is_external_help_url(std::string_view url);

enum class HelpNavigation { stay, browser };

// Where a navigation of a help window goes: non-web schemes, the own-page
// host (any web scheme and port) and the origin of the window's outside
// start address stay in the window; every other web address goes to the
// system browser. `start` is nothing for a window opened on a page path.
HelpNavigation help_navigation_policy(const std::optional<WebUrl>& start, const WebUrl& target);

// The navigation hook of a help window: answers whether the navigation to
// the address goes on in the window; hands the address to the system
// browser when the rule says so. An address that does not parse is refused.
std::function<bool(const std::string&)> help_navigation_hook(webshell::Runtime& runtime, std::optional<WebUrl> start);

// The command: brings an existing window with the label forward, else has
// the help window built in a later turn. Answers null.
tessel::Result<webshell::Json> open_help_window(webshell::Runtime& runtime, const HelpWindowRequest& request);

// The window job, on the main thread.
void open_help_window_job(webshell::Runtime& runtime, const HelpWindowRequest& request);

}  // namespace quarn
