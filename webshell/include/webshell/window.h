// Windows as the application sees them: what a new window is built from,
// what can be asked of an existing one, and the events its hooks receive.
#pragma once

#include <functional>
#include <string>

namespace webshell {

// A window to build: one web view showing `url`, an application page path
// ("index.html#loadfromparent") or an absolute address.
struct WindowSpec {
  std::string label;
  std::string url;
  std::string title;
  double width = 800;
  double height = 600;
  double min_width = 0;
  double min_height = 0;
  bool resizable = true;
  bool decorated = true;
  bool closable = true;
  bool visible = true;
  bool devtools = true;
  // Shows the application menu; a window with its own empty menu sets false.
  bool app_menu = true;
  // Decides every navigation the window's web view is about to make, the
  // first load included: true lets it go on, false cancels it. Without a
  // hook every navigation goes on.
  std::function<bool(const std::string& url)> navigation;
};

struct WindowInfo {
  std::string title;
  int inner_width = 0;
  int inner_height = 0;
  bool visible = false;
  bool focused = false;
  bool minimized = false;
  std::string theme;  // "light" or "dark"
};

// The requests a page may make of a window besides closing and its title.
enum class WindowAction { show, focus, unminimize, destroy };

struct WindowEvent {
  enum class Kind { focused, close_requested, destroyed };
  Kind kind;
  std::string label;
  bool gained_focus = false;  // for `focused`: gained (true) or lost (false)
};

struct MenuEvent {
  std::string id;  // the clicked item's id, as the page gave it
};

}  // namespace webshell
