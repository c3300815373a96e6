// One plugin command sent the way the web view sends it, with the work it
// queued run and the reply it recorded, for the plugins' tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "call_support.h"
#include "fake_runtime.h"

namespace webshell::testing {

struct Answer {
  std::optional<Json> json;
  std::optional<Bytes> raw;
  std::optional<std::string> rejection;
};

// Sends "plugin:<name>|<command>" to the plugin, which must know the command,
// runs what the runtime has pending and answers what the plugin replied.
inline Answer send_command(Plugin& plugin, FakeRuntime& runtime, const AccessChecker& access, const std::string& command,
                           InvokeBody body, const std::string& window) {
  auto sink = std::make_shared<RecordingSink>();
  Invoke invoke{"plugin:" + std::string(plugin.name()) + "|" + command, std::move(body), window, "quarn://localhost",
                Reply(sink)};
  PluginCall plugin_call{runtime, access, command, invoke};
  EXPECT_TRUE(plugin.handle(plugin_call)) << command;
  runtime.run_pending();
  return Answer{sink->json, sink->raw, sink->rejection};
}

}  // namespace webshell::testing
