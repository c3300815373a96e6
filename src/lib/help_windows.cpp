// Help windows.
#include "quarn/help_windows.h"

#include <cstdio>
#include <utility>

#include "webshell/origin.h"

namespace quarn {

using webshell::Json;
using webshell::Runtime;
using webshell::WindowAction;

// Opens help windows and decides where their links may lead. A request either raises the window
// that already has its label or posts a job to the main thread that builds a new one. The new
// window gets a navigation hook that keeps the application's pages and the start page's origin
// inside and sends other web addresses to the browser.
bool is_external_help_url(std::string_view url) { return url.starts_with("http://") || url.starts_with("https://"); }

// Without a start address, as for the application's own pages, only the first two tests can keep a
// web target inside.
HelpNavigation help_navigation_policy(const std::optional<WebUrl>& start, const WebUrl& target) {
  if (!target.is_web()) return HelpNavigation::stay;
  if (target.host == kOwnPageHost) return HelpNavigation::stay;
  if (start && same_origin(*start, target)) return HelpNavigation::stay;
  return HelpNavigation::browser;
}

std::function<bool(const std::string&)> help_navigation_hook(Runtime& runtime, std::optional<WebUrl> start) {
  return [&runtime, start = std::move(start)](const std::string& address) {
    auto target = parse_web_url(address);
    // False cancels the navigation, so an address that can't be parsed leads nowhere.
    if (!target) return false;
    if (help_navigation_policy(start, *target) == HelpNavigation::stay) return true;
    if (auto opened = runtime.open_url(address); !opened)
      std::fprintf(stderr, "open_help_window: cannot open %s in the browser: %s\n", address.c_str(),
                   opened.error().c_str());
    return false;
  };
}

tessel::Result<Json> open_help_window(Runtime& runtime, const HelpWindowRequest& request) {
  // An open window keeps its page, title and size; only the label of the request counts here.
  if (runtime.has_window(request.label)) {
    // In this order: focus takes effect only on a visible window that is not minimized.
    runtime.window_action(request.label, WindowAction::unminimize);
    runtime.window_action(request.label, WindowAction::show);
    runtime.window_action(request.label, WindowAction::focus);
    return Json(nullptr);
  }
  // The request is copied into the job, which may run after the caller's object is gone. The reply
  // does not wait for the job, so a failed build shows up only on stderr.
  runtime.run_on_main([&runtime, request] { open_help_window_job(runtime, request); });
  return Json(nullptr);
}

void open_help_window_job(Runtime& runtime, const HelpWindowRequest& request) {
  webshell::WindowSpec spec;
  std::optional<WebUrl> start;
  if (is_external_help_url(request.url)) {
    auto parsed = parse_web_url(request.url);
    if (!parsed) {
      std::fprintf(stderr, "open_help_window: invalid URL %s (%s): %s\n", request.label.c_str(), request.url.c_str(),
                   parsed.error().c_str());
      return;
    }
    start = std::move(*parsed);
    spec.url = request.url;
  } else {
    // A page path, whatever it looks like, is a page of the application.
    const std::string_view path = request.url.starts_with("/") ? std::string_view(request.url).substr(1) : request.url;
    // One leading slash is dropped first, so "/guide" and "guide" give the same address.
    spec.url = std::string(webshell::kAppOrigin) + "/" + std::string(path);
  }
  spec.label = request.label;
  spec.title = request.title;
  spec.width = request.width;
  spec.height = request.height;
  // A menu of its own that holds nothing: the application menu is not shown.
  spec.app_menu = false;
  spec.navigation = help_navigation_hook(runtime, std::move(start));
  if (auto built = runtime.create_window(spec); !built)
    std::fprintf(stderr, "open_help_window: failed to build %s: %s\n", request.label.c_str(), built.error().c_str());
}

}  // namespace quarn
