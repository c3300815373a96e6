// The setup hook.
#include "quarn/setup.h"

#include <cstdio>
#include <utility>

#include "quarn/launch_args.h"
#include "quarn/settings_move.h"
#include "quarn/states.h"
#include "quarn/window_events.h"

namespace quarn {

tessel::Status setup_app(webshell::Runtime& runtime, const LaunchSetup& launch) {
  migrate_settings_folder(launch.settings_folder);
  runtime.listen(std::string(kCloseCancelledEvent),
                 [&runtime](const webshell::AppEvent&) { on_close_cancelled(runtime); });
  LaunchArgs args = parse_launch_args(text_arguments(launch.args, "command line"));
  if (args.server_override) {
    std::fprintf(stderr, "quarn-host: server override active: %s\n", args.server_override->c_str());
    runtime.state<ServerUrlOverride>().with(
        [&](std::optional<std::string>& value) { value = std::move(args.server_override); });
  }
  if (args.files.empty()) return tessel::ok_status();
  // The grant names the file that a relative path will be read as; the
  // queue and the event keep the paths as they were given.
  for (const std::string& file : args.files) allow_in_fs_scope(runtime, join_to_working_dir(launch.working_dir, file));
  runtime.state<PendingOpens>().with([&](PendingOpensData& pending) {
    pending.files.insert(pending.files.end(), args.files.begin(), args.files.end());
  });
  if (runtime.has_window("main")) {
    webshell::Json payload = webshell::Json::object();
    payload["paths"] = args.files;
    runtime.emit(kFileOpenEvent, payload);
  }
  return tessel::ok_status();
}

}  // namespace quarn
