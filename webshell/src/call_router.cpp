// Routing of the pages' calls.
#include "call_router.h"

#include <string>
#include <utility>

#include "webshell/origin.h"

namespace webshell {

// Sends each call down one of two paths, chosen by the "plugin:" prefix, and rejects it with a
// text when a check fails or nobody takes it. Plugin commands are checked by capability,
// application commands by origin and then by window rule.
std::string not_found_text(std::string_view command) { return "command " + std::string(command) + " not found"; }

CallRouter::CallRouter(const AccessChecker& access, std::vector<Plugin*> plugins, InvokeHandler app_commands)
    : access_(access), plugins_(std::move(plugins)), app_commands_(std::move(app_commands)) {}

void CallRouter::route(Runtime& runtime, Invoke& call) const {
  constexpr std::string_view prefix = "plugin:";
  const std::string_view command = call.command;
  if (command.substr(0, prefix.size()) == prefix) {
    const auto bar = command.find('|');
    if (bar == std::string_view::npos || bar == prefix.size()) {
      call.reply.reject(not_found_text(command));
      return;
    }
    // The check comes before the plugin lookup, so a command without permission gets the access
    // error whether or not its plugin exists.
    if (auto allowed = access_.check(command, call.window_label, call.origin); !allowed) {
      call.reply.reject(allowed.error());
      return;
    }
    // For "plugin:fs|read" the bar is at 9, so the name is the 2 characters from 7, "fs", and the
    // plugin receives "read".
    const std::string_view plugin_name = command.substr(prefix.size(), bar - prefix.size());
    for (Plugin* plugin : plugins_) {
      if (plugin->name() != plugin_name) continue;
      PluginCall plugin_call{runtime, access_, command.substr(bar + 1), call};
      if (plugin->handle(plugin_call)) return;
      break;
    }
    call.reply.reject(not_found_text(command));
    return;
  }
  // The application's own commands are open to the application's own pages
  // only, and to every window unless a rule limits them to some.
  if (call.origin != kAppOrigin) {
    call.reply.reject("command " + call.command + " is not allowed from origin " + call.origin);
    return;
  }
  if (auto allowed = access_.check_app_command(command, call.window_label); !allowed) {
    call.reply.reject(allowed.error());
    return;
  }
  if (!app_commands_ || !app_commands_(runtime, call)) call.reply.reject(not_found_text(command));
}

}  // namespace webshell
