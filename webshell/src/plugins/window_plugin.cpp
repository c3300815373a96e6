// The window plugin: what a page may ask of its own window or of another
// one named by `label` (the calling window when absent).
#include <utility>

#include "builtin.h"
#include "webshell/args.h"

namespace webshell {
namespace {

// Answers questions about a window and passes requests on to the runtime, which owns the window
// state; the plugin keeps none. Commands on a single window first resolve their label through one
// shared step, then either read a snapshot of the window or ask for a change. Queries answer with
// a JSON value and changes with null. A window can be missing at the first step or at the runtime
// call itself, and both cases become errors.
class WindowPlugin final : public TablePlugin {
 public:
  WindowPlugin() {
    add("title", [](PluginCall& call) { return info(call, [](const WindowInfo& i) { return Json(i.title); }); });
    add("inner_size", [](PluginCall& call) {
      return info(call, [](const WindowInfo& i) { return Json{{"width", i.inner_width}, {"height", i.inner_height}}; });
    });
    add("is_focused", [](PluginCall& call) { return info(call, [](const WindowInfo& i) { return Json(i.focused); }); });
    add("is_visible", [](PluginCall& call) { return info(call, [](const WindowInfo& i) { return Json(i.visible); }); });
    add("is_minimized",
        [](PluginCall& call) { return info(call, [](const WindowInfo& i) { return Json(i.minimized); }); });
    add("theme", [](PluginCall& call) { return info(call, [](const WindowInfo& i) { return Json(i.theme); }); });
    add("get_all_windows", [](PluginCall& call) -> tessel::Result<Json> { return Json(call.runtime.window_labels()); });
    add("set_title", [](PluginCall& call) { return set_title(call); });
    // Closing goes through request_close, whereas destroy below is a window action of its own.
    add("close", [](PluginCall& call) {
      return act(call, [](Runtime& r, const std::string& label) { return r.request_close(label); });
    });
    add("destroy", [](PluginCall& call) { return action(call, WindowAction::destroy); });
    add("show", [](PluginCall& call) { return action(call, WindowAction::show); });
    add("set_focus", [](PluginCall& call) { return action(call, WindowAction::focus); });
    add("unminimize", [](PluginCall& call) { return action(call, WindowAction::unminimize); });
  }
  std::string_view name() const override { return "window"; }

 private:
  // Works on the caller's reader, so that set_title can go on to read its own argument from it.
  // Fails if `label` can't be read or no such window exists.
  static tessel::Result<std::string> target(PluginCall& call, ArgReader& args) {
    std::optional<std::string> label;
    if (!args.optional_text("label", label).ok()) return tessel::fail(args.error());
    // Only an absent label means the calling window; an empty one is looked up as given.
    std::string name = label ? *label : call.invoke.window_label;
    if (!call.runtime.has_window(name)) return tessel::fail("window " + name + " not found");
    return name;
  }

  // Runs `answer` on the window's current data and returns the JSON it builds, so a query only has
  // to pick its fields.
  template <typename F>
  static tessel::Result<Json> info(PluginCall& call, F answer) {
    ArgReader args(call.invoke);
    auto label = target(call, args);
    if (!label) return std::move(label).take_error();
    auto window = call.runtime.window_info(*label);
    // The lookup can still come back empty, so its result is tested before it is dereferenced.
    if (!window) return tessel::fail("window " + *label + " not found");
    return answer(*window);
  }

  // Runs `request` on the resolved window. The request must return something that tests false when
  // the runtime couldn't carry it out, which becomes the "is gone" error.
  template <typename F>
  static tessel::Result<Json> act(PluginCall& call, F request) {
    ArgReader args(call.invoke);
    auto label = target(call, args);
    if (!label) return std::move(label).take_error();
    if (!request(call.runtime, *label)) return tessel::fail(std::string(call.command) + ": window " + *label + " is gone");
    return Json(nullptr);
  }

  // Binds one WindowAction into a request for act, which supplies the label and the error
  // handling.
  static tessel::Result<Json> action(PluginCall& call, WindowAction what) {
    return act(call, [what](Runtime& r, const std::string& label) { return r.window_action(label, what); });
  }

  // Written out instead of using act because it needs a second argument. The window is resolved
  // first, so an unknown label is reported before a missing `value`.
  static tessel::Result<Json> set_title(PluginCall& call) {
    ArgReader args(call.invoke);
    auto label = target(call, args);
    if (!label) return std::move(label).take_error();
    std::string title;
    if (!args.text("value", title).ok()) return tessel::fail(args.error());
    if (!call.runtime.set_window_title(*label, title)) return tessel::fail("set_title: window " + *label + " is gone");
    return Json(nullptr);
  }
};

}  // namespace

std::unique_ptr<Plugin> window_plugin() { return std::make_unique<WindowPlugin>(); }

}  // namespace webshell
