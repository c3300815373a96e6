// Start-up of the application shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "webshell/shell.h"

namespace quarn {

// Extra hooks of a test build; empty in the application.
struct TestHooks {
  std::function<void(webshell::ShellHooks&)> install;
  bool fail_context_build = false;
};

// Builds the application context on its own thread, registers the hooks and
// runs the event loop; answers the process's exit code (101 when start-up
// fails).
int run(std::vector<std::string> args, const TestHooks& test_hooks = {});

}  // namespace quarn
