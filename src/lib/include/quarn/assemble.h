// The program as the window shell is given it: its hooks, and the order in
// which states, plugins and hooks are registered on the builder.
#pragma once

#include <memory>

#include "quarn/commands.h"
#include "quarn/setup.h"
#include "quarn/states.h"
#include "webshell/plugin.h"
#include "webshell/shell.h"

namespace quarn {

// The program's hooks as they are handed to the window shell.
struct AppHooks {
  webshell::SetupHook setup;
  webshell::WindowEventHook window_event;
  webshell::MenuEventHook menu_event;
  webshell::InvokeHandler invoke;
  webshell::SecondLaunchHandler second_launch;
};

// The hooks of the program; the window-event and menu-event hooks each hold
// a reference to the one LastFocusedWindow record, the setup hook what it
// reads of the process.
AppHooks app_hooks(std::shared_ptr<LastFocusedWindow> last_focused, std::shared_ptr<const CommandBodies> bodies,
                   LaunchSetup launch = {});

// Registers on the builder, in this order: the managed states PendingOpens,
// PendingTabPayloads, Quitting, ServerUrlOverride; the plugins opener, OS
// information, file system, HTTP, dialog, shell open, clipboard, single
// instance; the setup hook, the window-event hook, the menu-event hook and
// the command dispatcher.
void assemble(webshell::Builder& builder, AppHooks hooks);

}  // namespace quarn
