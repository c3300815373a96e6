// Running the window shell: the GTK application with its windows, their web
// views on the application's own scheme, the injected script interface and
// the hooks through which the application shell takes part.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/context.h"
#include "webshell/invoke.h"
#include "webshell/runtime.h"

namespace webshell {

// The scheme and host of the application's own pages.
inline constexpr const char* kAppScheme = "quarn";
inline constexpr const char* kAppOrigin = "quarn://localhost";

struct PageLoad {
  std::string window_label;
  std::string uri;
};

struct ShellHooks {
  // Runs once on the main thread after the configured windows exist.
  std::function<void(Runtime&)> setup;
  // Every command call that is not a plugin's; answers whether it was one
  // of the application's commands (when not, the shell rejects the call).
  std::function<bool(Runtime&, Invoke&)> invoke_handler;
  // A page finished loading in a window.
  std::function<void(Runtime&, const PageLoad&)> page_loaded;
};

// Runs the event loop until the application exits; answers the exit code.
int run_shell(app::AppContext context, ShellHooks hooks, std::vector<std::string> args);

}  // namespace webshell
