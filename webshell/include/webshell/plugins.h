// The plugins that the application registers, each built with its defaults.
// The window shell's own plugins (app, event, path, window, webview, menu,
// resources) are always present and need no registration.
#pragma once

#include <memory>

#include "webshell/plugin.h"

namespace webshell {

// The page's host services. Each answers the commands of its name that the
// page's host interface offers; their commands are added with those
// services, and until then a call answers not found.
std::unique_ptr<Plugin> opener_plugin();
std::unique_ptr<Plugin> os_plugin();
std::unique_ptr<Plugin> fs_plugin();
std::unique_ptr<Plugin> http_plugin();
std::unique_ptr<Plugin> dialog_plugin();
std::unique_ptr<Plugin> shell_plugin();
std::unique_ptr<Plugin> clipboard_plugin();

}  // namespace webshell
