// The plugins that the application registers, each built with its defaults.
// The window shell's own plugins (app, event, path, window, webview, menu,
// resources) are always present and need no registration.
#pragma once

#include <functional>
#include <memory>

#include "webshell/host_backends.h"
#include "webshell/plugin.h"

namespace webshell {

// The page's host services, on the desktop's own services (GTK, GIO,
// libsoup). Each answers the commands of its name that the page's host
// interface offers.
std::unique_ptr<Plugin> opener_plugin();
std::unique_ptr<Plugin> os_plugin();
std::unique_ptr<Plugin> fs_plugin();
std::unique_ptr<Plugin> http_plugin();
std::unique_ptr<Plugin> dialog_plugin();
std::unique_ptr<Plugin> shell_plugin();
std::unique_ptr<Plugin> clipboard_plugin();

// The same plugins on the services given.
std::unique_ptr<Plugin> opener_plugin(std::shared_ptr<SystemOpener> opener);
std::unique_ptr<Plugin> shell_plugin(std::shared_ptr<SystemOpener> opener);
std::unique_ptr<Plugin> dialog_plugin(std::shared_ptr<DialogBackend> dialogs);
std::unique_ptr<Plugin> clipboard_plugin(std::shared_ptr<ClipboardAccess> clipboard);
// The transport is made on the first request, with the store in the
// application's data folder.
using HttpTransportFactory = std::function<std::shared_ptr<HttpTransport>(const HttpStore& store)>;
std::unique_ptr<Plugin> http_plugin(HttpTransportFactory transport);

}  // namespace webshell
