// The event plugin: a page listens to events by name (optionally those sent
// to one window) and emits events to all windows or to one.
#include <utility>

#include "builtin.h"
#include "webshell/args.h"

namespace webshell {
namespace {

// Checks event names and passes the page's requests on. Listening and unlistening go to the hub
// under the calling window's label, while emitting goes through the publish function given at
// construction. Handlers return their result directly, and a name that fails the check reaches
// neither the hub nor the publisher.
tessel::Status valid_name(const std::string& event) {
  if (is_valid_event_name(event)) return tessel::ok_status();
  return tessel::fail("invalid event name \"" + event + "\": use letters, digits and - / : _");
}

class EventPlugin final : public TablePlugin {
 public:
  EventPlugin(EventHub& hub, PublishEvent publish) : hub_(hub), publish_(std::move(publish)) {
    add("listen", [this](PluginCall& call) { return listen(call); });
    add("unlisten", [this](PluginCall& call) { return unlisten(call); });
    // Both emit commands share one handler; the flag decides whether a target is read.
    add("emit", [this](PluginCall& call) { return emit(call, false); });
    add("emit_to", [this](PluginCall& call) { return emit(call, true); });
  }
  std::string_view name() const override { return "event"; }

 private:
  tessel::Result<Json> listen(PluginCall& call) {
    std::string event;
    std::optional<std::string> target;
    ArgReader args(call.invoke);
    if (!args.text("event", event).optional_text("target", target).ok()) return tessel::fail(args.error());
    if (auto valid = valid_name(event); !valid) return std::move(valid).take_error();
    // The page needs the returned id to call unlisten later.
    return Json(hub_.add_page_listener(call.invoke.window_label, std::move(event), std::move(target)));
  }

  tessel::Result<Json> unlisten(PluginCall& call) {
    std::int64_t id = 0;
    ArgReader args(call.invoke);
    if (!args.integer("id", id).ok()) return tessel::fail(args.error());
    // The window label goes with the id, so the removal is made in the calling window's name.
    hub_.remove_page_listener(call.invoke.window_label, static_cast<ListenerId>(id));
    return Json(nullptr);
  }

  tessel::Result<Json> emit(PluginCall& call, bool to_one) {
    std::string target;
    std::string event;
    std::optional<Json> payload;
    ArgReader args(call.invoke);
    // A target given to plain emit is not read, and the event still goes to all windows.
    if (to_one) args.text("target", target);
    if (!args.text("event", event).optional_value("payload", payload).ok()) return tessel::fail(args.error());
    if (auto valid = valid_name(event); !valid) return std::move(valid).take_error();
    // An empty optional stands for all windows, a missing payload becomes JSON null, and the last
    // argument names the sending window.
    publish_(to_one ? std::optional<std::string>(target) : std::nullopt, std::move(event),
             payload ? std::move(*payload) : Json(nullptr), call.invoke.window_label);
    return Json(nullptr);
  }

  // Held by reference, so the hub must outlive the plugin.
  EventHub& hub_;
  PublishEvent publish_;
};

}  // namespace

std::unique_ptr<Plugin> event_plugin(EventHub& hub, PublishEvent publish) {
  return std::make_unique<EventPlugin>(hub, std::move(publish));
}

}  // namespace webshell
