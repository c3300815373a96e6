// The command line of a launch, the first or a later one: the server options
// and the files it names, the arguments that have no text form, paths
// joined to a launch's working directory, and the file-system grant of a
// named file.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/runtime.h"

namespace quarn {

// The web-service base address that "--local-server" selects.
inline constexpr std::string_view kLocalServerUrl = "http://localhost:9090/quarn/";

struct LaunchArgs {
  std::optional<std::string> server_override;  // the last server option's address
  std::vector<std::string> files;              // every other argument, unchanged and in order
};

// Takes the whole argument list, program path first. "--server ADDRESS",
// "--server=ADDRESS" and "--local-server" set the override (the last one
// wins); any other argument beginning with '-' is ignored.
LaunchArgs parse_launch_args(std::vector<std::string> args);

// The argument list without the arguments after the program path that are
// not valid UTF-8: a path with no text form would name another file once
// replaced. Writes one line on standard error for each, naming the launch.
std::vector<std::string> text_arguments(std::vector<std::string> args, std::string_view launch);

bool is_valid_utf8(std::string_view text);

// A relative file appended to the working directory; an absolute one alone.
std::string join_to_working_dir(std::string_view working_dir, std::string_view file);

// The files of a launch as the page can open them: each relative one joined
// to the launch's working directory, an absolute one unchanged, in order.
// With a working directory that is not valid UTF-8 a relative file has no
// text form; it is left out with one line on standard error naming the launch.
std::vector<std::string> resolve_launch_files(const std::vector<std::string>& files, std::string_view working_dir,
                                              std::string_view launch);

// Grants the page's file-system access to this one file; a failure is one
// line on standard error and nothing more.
void allow_in_fs_scope(webshell::Runtime& runtime, std::string_view path);

}  // namespace quarn
