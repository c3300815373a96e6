// The setup hook: runs once on the main thread after the main window exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tessel/result.h"
#include "webshell/runtime.h"

namespace quarn {

// The event that announces the files of the command line: {"paths": [...]}.
inline constexpr std::string_view kFileOpenEvent = "file-open";

// What the setup hook reads of the process.
struct LaunchSetup {
  std::vector<std::string> args;  // the command line, program path first
  std::string settings_folder;    // the user's configuration folder joined with the identifier; empty when none
  std::string working_dir;        // where the launch's relative paths point
};

// In this order: moves the settings folder from the previous identifier's
// folder, listens for "close-cancelled" from any page (which ends a quit in
// progress), takes a server override from the command line, grants the
// named files to the file-system scope, queues them in PendingOpens and,
// when the window "main" exists, announces them with "file-open". Always
// succeeds.
tessel::Status setup_app(webshell::Runtime& runtime, const LaunchSetup& launch);

}  // namespace quarn
