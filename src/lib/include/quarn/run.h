// Start-up of the application shell: the application context built on a
// thread of its own, then the managed states, the plugins and the hooks
// registered in their order, and the window shell's event loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/context.h"
#include "quarn/assemble.h"
#include "quarn/commands.h"
#include "tessel/result.h"
#include "webshell/shell.h"

namespace quarn {

using ContextBuilder = std::function<app::AppContext(std::unique_ptr<app::EmbeddedAssetProvider>)>;

struct StartOptions {
  // Builds the context on the context thread; app::build_app_context when empty.
  ContextBuilder build_context;
  CommandBodies bodies;
  // Additions of the test build: to the program's hooks before they are
  // registered, and to the builder after everything is registered.
  std::function<void(AppHooks&, webshell::Builder&)> customize;
  std::function<void(webshell::Builder&)> extend;
};

// The start-up. When the context cannot be built, or its thread cannot be
// started, writes one line on standard error and ends the process with exit
// code 101. Returns only with the window shell's build error; otherwise the
// process ends from inside the event loop.
tessel::Error run(std::vector<std::string> args, StartOptions options);

// The process entry: runs; answers 101 after a line saying that running the
// application failed when run returns.
int app_main(std::vector<std::string> args, StartOptions options);

}  // namespace quarn
