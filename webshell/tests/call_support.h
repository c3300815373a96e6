// Calls with a recorded reply for the framework's tests.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "webshell/invoke.h"
#include "webshell/plugin.h"

namespace webshell::testing {

class RecordingSink final : public ReplySink {
 public:
  void send_json(const Json& value) override { json = value; }
  void send_raw(Bytes bytes) override { raw = std::move(bytes); }
  void send_rejection(const Json& value) override { rejection = value.get<std::string>(); }
  std::optional<Json> json;
  std::optional<Bytes> raw;
  std::optional<std::string> rejection;
};

struct TestCall {
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  Invoke invoke;

  TestCall(std::string command, Json body, std::string window = "main", std::string origin = "quarn://localhost")
      : invoke{std::move(command), InvokeBody(std::move(body)), std::move(window), std::move(origin), Reply(sink)} {}
};

// Calls one command of a plugin directly; answers whether the plugin knew it.
inline bool call_plugin(Plugin& plugin, Runtime& runtime, const AccessChecker& access, std::string_view command,
                        TestCall& call) {
  PluginCall plugin_call{runtime, access, command, call.invoke};
  return plugin.handle(plugin_call);
}

}  // namespace webshell::testing
