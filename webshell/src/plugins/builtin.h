// The window shell's own plugins, which every application has.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "../event_hub.h"
#include "../menu_model.h"
#include "app/context.h"
#include "webshell/folders.h"
#include "webshell/plugin.h"

namespace webshell {

// Hands a page's event to the shell for delivery: to all windows when the
// target is empty, else to that window; `source` is the emitting window.
using PublishEvent =
    std::function<void(std::optional<std::string> target, std::string event, Json payload, std::string source)>;

std::unique_ptr<Plugin> event_plugin(EventHub& hub, PublishEvent publish);
std::unique_ptr<Plugin> window_plugin();
std::unique_ptr<Plugin> webview_plugin();
std::unique_ptr<Plugin> app_plugin(const app::AppConfig& config);
std::unique_ptr<Plugin> path_plugin(Folders folders);
std::unique_ptr<Plugin> menu_plugin(MenuModel& model, MenuRenderer& renderer);
std::unique_ptr<Plugin> resources_plugin(MenuModel& model);

// The events of a window's life, sent to that window's label: the first
// three as the page's host interface names them, the last two for the host
// script's close and theme hooks.
inline constexpr std::string_view kCreatedEvent = "window-created";
inline constexpr std::string_view kErrorEvent = "window-error";
inline constexpr std::string_view kDestroyedEvent = "window-destroyed";
inline constexpr std::string_view kCloseRequestedEvent = "quarn://close-requested";
inline constexpr std::string_view kThemeChangedEvent = "quarn://theme-changed";

// The framework version that the app plugin answers.
inline constexpr std::string_view kFrameworkVersion = "1.0.0";

}  // namespace webshell
