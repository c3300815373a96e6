// The command dispatcher: exact names, arguments taken in order, the first
// failure deciding the reply.
#include "quarn/commands.h"

#include <string>
#include <string_view>

namespace quarn {
namespace {

using webshell::Invoke;
using webshell::Json;

// Takes a required text argument; rejects the call and answers nothing when
// it cannot be taken.
std::optional<std::string> text_argument(const Invoke& call, std::string_view key) {
  const std::string name(key);
  const Json* body = call.body.json();
  if (body == nullptr) {
    call.reply.reject("invalid args `" + name + "` for command `" + call.command +
                      "`: command " + call.command + " expected a value for key " + name +
                      " but the IPC call used a bytes payload");
    return std::nullopt;
  }
  if (!body->is_object() || !body->contains(name)) {
    call.reply.reject("invalid args `" + name + "` for command `" + call.command + "`: command " + call.command +
                      " missing required key " + name);
    return std::nullopt;
  }
  const Json& value = (*body)[name];
  if (!value.is_string()) {
    call.reply.reject("invalid args `" + name + "` for command `" + call.command + "`: invalid type: " +
                      std::string(value.type_name()) + ", expected a string");
    return std::nullopt;
  }
  return value.get<std::string>();
}

void greet(Invoke& call) {
  auto name = text_argument(call, "name");
  if (!name) return;
  call.reply.resolve(Json("Hello, " + *name + "! Quarn 5 is at your service."));
}

void ux_bridge_port(Invoke& call) { call.reply.resolve(Json(nullptr)); }

}  // namespace

bool invoke_handler(webshell::Runtime&, Invoke& call) {
  if (call.command == "greet") {
    greet(call);
  } else if (call.command == "ux_bridge_port") {
    ux_bridge_port(call);
  } else {
    return false;
  }
  return true;
}

}  // namespace quarn
