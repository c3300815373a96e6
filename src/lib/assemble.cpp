// The program's hooks and their registration.
#include "quarn/assemble.h"

#include <utility>

#include "quarn/second_launch.h"
#include "quarn/setup.h"
#include "quarn/window_events.h"
#include "webshell/plugins.h"

namespace quarn {

// Gathers the program's callbacks into one AppHooks value, then hands that value to the window
// shell's builder. The callbacks own what they need through captured values and shared pointers,
// so they stay usable after app_hooks has returned. The window and menu hooks share one focus
// record, so what one stores there the other sees.
AppHooks app_hooks(std::shared_ptr<LastFocusedWindow> last_focused, std::shared_ptr<const CommandBodies> bodies,
                   LaunchSetup launch) {
  AppHooks hooks;
  hooks.setup = [launch = std::move(launch)](webshell::Runtime& runtime) { return setup_app(runtime, launch); };
  hooks.window_event = [last_focused](webshell::Runtime& runtime, const webshell::WindowEvent& event) {
    handle_window_event(*last_focused, runtime, event);
  };
  hooks.menu_event = [last_focused](webshell::Runtime& runtime, const webshell::MenuEvent& event) {
    handle_menu_event(*last_focused, runtime, event);
  };
  hooks.invoke = [bodies](webshell::Runtime& runtime, webshell::Invoke& call) {
    return invoke_handler(*bodies, runtime, call);
  };
  hooks.second_launch = handle_second_instance;
  return hooks;
}

// The hooks are taken by value because each is moved out once. The second-launch handler goes to
// the single-instance plugin, the other four to the builder itself.
void assemble(webshell::Builder& builder, AppHooks hooks) {
  // Command bodies look these states up by type, for example quit_app asks for Quitting.
  builder.manage(std::make_unique<PendingOpens>())
      .manage(std::make_unique<PendingTabPayloads>())
      .manage(std::make_unique<Quitting>())
      .manage(std::make_unique<ServerUrlOverride>());
  builder.plugin(webshell::opener_plugin())
      .plugin(webshell::os_plugin())
      .plugin(webshell::fs_plugin())
      .plugin(webshell::http_plugin())
      .plugin(webshell::dialog_plugin())
      .plugin(webshell::shell_plugin())
      .plugin(webshell::clipboard_plugin())
      .plugin(webshell::single_instance_plugin(std::move(hooks.second_launch)));
  builder.setup(std::move(hooks.setup))
      .on_window_event(std::move(hooks.window_event))
      .on_menu_event(std::move(hooks.menu_event))
      .invoke_handler(std::move(hooks.invoke));
}

}  // namespace quarn
