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
  // The page knows nothing of the launch's working directory: a relative
  // path reaches it, in the grant, the queue and the event, resolved against it.
  const std::vector<std::string> files = resolve_launch_files(args.files, launch.working_dir, "command line");
  if (files.empty()) return tessel::ok_status();
  for (const std::string& file : files) allow_in_fs_scope(runtime, file);
  runtime.state<PendingOpens>().with([&](PendingOpensData& pending) {
    pending.files.insert(pending.files.end(), files.begin(), files.end());
  });
  if (runtime.has_window("main")) {
    webshell::Json payload = webshell::Json::object();
    payload["paths"] = files;
    runtime.emit(kFileOpenEvent, payload);
  }
  return tessel::ok_status();
}

}  // namespace quarn
