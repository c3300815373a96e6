// The script interface injected into the pages of one window.
#pragma once

#include <string>
#include <string_view>

namespace webshell {

// The host script with the window's label written in as a JSON string,
// followed by the plugins' page scripts.
std::string host_script(std::string_view window_label, std::string_view plugin_scripts);

}  // namespace webshell
