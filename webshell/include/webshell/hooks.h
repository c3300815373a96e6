// The hooks through which the application takes part in the window shell;
// all of them are called on the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tessel/result.h"
#include "webshell/invoke.h"
#include "webshell/runtime.h"
#include "webshell/window.h"

namespace webshell {

// Runs once after the configured windows exist; an error ends the program.
using SetupHook = std::function<tessel::Status(Runtime&)>;
// Every event of every window.
using WindowEventHook = std::function<void(Runtime&, const WindowEvent&)>;
// Every click on an item of the application menu.
using MenuEventHook = std::function<void(Runtime&, const MenuEvent&)>;
// Every call that is not a plugin's; answers whether it named one of the
// application's commands (when not, the shell rejects it as not found).
using InvokeHandler = std::function<bool(Runtime&, Invoke&)>;

struct PageLoad {
  std::string window_label;
  std::string uri;
};
// A page finished loading in a window.
using PageLoadHook = std::function<void(Runtime&, const PageLoad&)>;

// A page of the window with this label asked to be printed (window.print()):
// answers a file to print it into as PDF without asking anyone, or nothing
// for the print dialog.
using PagePrintHook = std::function<std::optional<std::string>(Runtime&, const std::string& window_label)>;

}  // namespace webshell
