// Second launches and file windows.
#include "quarn/second_launch.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "quarn/launch_args.h"
#include "quarn/states.h"
#include "quarn/tab_windows.h"

namespace quarn {

using webshell::Json;
using webshell::Runtime;

// Takes over what a later launch asks for: its server override replaces the stored one, and its
// files are granted and then either queued or opened. Which of the two happens depends on the
// ready flag in PendingOpens, read anew for each file. An opened file travels as a name and path
// payload, stored under a fresh tab label that its window is then built with.
std::string file_name_of(std::string_view path) {
  // The last component that is neither empty nor "."; separators and "."
  // components at the end do not count, ".." there leaves no name.
  std::string_view last;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const std::string_view part =
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // For "/a/b/./" the parts are "", "a", "b", "." and "", so "b" remains.
    if (!part.empty() && part != ".") last = part;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (last.empty() || last == "..") return "untitled.qzf";
  return std::string(last);
}

Json file_tab_payload(std::string_view path) {
  Json payload = Json::object();
  payload["name"] = file_name_of(path);
  payload["path"] = std::string(path);
  return payload;
}

void open_file_in_new_window(Runtime& runtime, const std::string& path) {
  // The payload is stored before the window is requested, so it is already waiting when the new
  // page asks for it.
  std::string label = store_tab_payload(runtime.state<PendingTabPayloads>(), file_tab_payload(path));
  request_window(runtime, "open_file_in_new_window",
                 tab_window_spec(std::move(label), std::string(kTabWindowTitle), kTabWindowWidth, kTabWindowHeight));
}

void handle_second_instance(Runtime& runtime, const std::vector<std::string>& args, const std::string& working_dir) {
  LaunchArgs launch = parse_launch_args(text_arguments(args, "second launch"));
  if (launch.server_override) {
    std::fprintf(stderr, "quarn-host: secondary instance requested server override: %s\n",
                 launch.server_override->c_str());
    runtime.state<ServerUrlOverride>().with(
        [&](std::optional<std::string>& value) { value = std::move(launch.server_override); });
  }
  for (const std::string& path : resolve_launch_files(launch.files, working_dir, "second launch")) {
    allow_in_fs_scope(runtime, path);
    // Flag and queue are handled under one lock: were the front end to take the queue between the
    // check and the append, the path would be left behind unopened.
    const bool ready = runtime.state<PendingOpens>().with([&](PendingOpensData& pending) {
      if (!pending.frontend_ready) pending.files.push_back(path);
      return pending.frontend_ready;
    });
    if (ready) open_file_in_new_window(runtime, path);
  }
}

}  // namespace quarn
