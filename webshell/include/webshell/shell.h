// Building and running an application on the window shell: the managed
// states, the plugins in their order, the hooks, and the event loop with
// the application context.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/context.h"
#include "tessel/result.h"
#include "webshell/hooks.h"
#include "webshell/plugin.h"
#include "webshell/state.h"

namespace webshell {

class Builder {
 public:
  Builder() : states_(std::make_unique<StateRegistry>()) {}

  // Registers one value of a type not yet registered; a second value of a
  // type is a programming error and ends the process.
  template <typename T>
  Builder& manage(std::unique_ptr<T> value) {
    if (!states_->add(std::move(value))) refuse_state(typeid(T).name());
    return *this;
  }
  // Plugins are initialised in registration order while the application is built.
  Builder& plugin(std::unique_ptr<Plugin> plugin) {
    plugins_.push_back(std::move(plugin));
    return *this;
  }
  Builder& setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
  }
  Builder& on_window_event(WindowEventHook hook) {
    window_hooks_.push_back(std::move(hook));
    return *this;
  }
  Builder& on_menu_event(MenuEventHook hook) {
    menu_hooks_.push_back(std::move(hook));
    return *this;
  }
  Builder& invoke_handler(InvokeHandler handler) {
    invoke_handler_ = std::move(handler);
    return *this;
  }
  Builder& on_page_load(PageLoadHook hook) {
    page_hooks_.push_back(std::move(hook));
    return *this;
  }
  Builder& on_page_print(PagePrintHook hook) {
    print_hook_ = std::move(hook);
    return *this;
  }

  StateRegistry& states() { return *states_; }
  std::unique_ptr<StateRegistry> take_states() { return std::move(states_); }
  std::vector<std::unique_ptr<Plugin>>& plugins() { return plugins_; }
  const SetupHook& setup_hook() const { return setup_; }
  const std::vector<WindowEventHook>& window_hooks() const { return window_hooks_; }
  const std::vector<MenuEventHook>& menu_hooks() const { return menu_hooks_; }
  const InvokeHandler& invoke() const { return invoke_handler_; }
  const std::vector<PageLoadHook>& page_hooks() const { return page_hooks_; }
  const PagePrintHook& print_hook() const { return print_hook_; }

 private:
  [[noreturn]] static void refuse_state(const char* type);

  std::unique_ptr<StateRegistry> states_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupHook setup_;
  std::vector<WindowEventHook> window_hooks_;
  std::vector<MenuEventHook> menu_hooks_;
  InvokeHandler invoke_handler_;
  std::vector<PageLoadHook> page_hooks_;
  PagePrintHook print_hook_;
};

// Builds the application and runs its event loop on the calling thread.
// Returns only when the application cannot be built (no display, a plugin
// that fails to initialise). Otherwise the process ends from inside: with
// the exit request's code when the loop ends (0 when none was given), or
// with 0 when another running copy took this launch.
tessel::Error run_shell(app::AppContext context, Builder builder, std::vector<std::string> args);

}  // namespace webshell
