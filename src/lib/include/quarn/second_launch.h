// Later launches of the program, handed to this running copy: a server
// override taken over, and each named file queued for the front end or,
// once the front end is ready, opened in a tab window of its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "webshell/json.h"
#include "webshell/runtime.h"

namespace quarn {

// The single-instance callback, on the main thread.
void handle_second_instance(webshell::Runtime& runtime, const std::vector<std::string>& args,
                            const std::string& working_dir);

// The last component of the path, or "untitled.qzf" when it has none (the
// root, a path ending in "..").
std::string file_name_of(std::string_view path);

// {"name", "path"}: the payload of a file's tab window.
webshell::Json file_tab_payload(std::string_view path);

// Stores the file's payload under a fresh tab label and has its window built.
void open_file_in_new_window(webshell::Runtime& runtime, const std::string& path);

}  // namespace quarn
