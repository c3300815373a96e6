// Table dispatch of plugin commands and the single-instance plugin.
#include "webshell/plugin.h"

#include <utility>

namespace webshell {

// Dispatches plugin calls through a table of commands, and supplies a plugin that only sets up
// single-instance behaviour. An unknown command returns false with the reply untouched; a known
// one is answered from its handler's result before true is returned.
bool TablePlugin::handle(PluginCall& call) {
  auto it = commands_.find(call.command);
  if (it == commands_.end()) return false;
  tessel::Result<Json> result = it->second(call);
  if (result)
    call.invoke.reply.resolve(*result);
  else
    call.invoke.reply.reject(result.error());
  return true;
}

namespace {

class SingleInstancePlugin final : public Plugin {
 public:
  explicit SingleInstancePlugin(SecondLaunchHandler handler) : handler_(std::move(handler)) {}
  std::string_view name() const override { return "single-instance"; }
  // The handler is given up to the host here, so initialize should run once per plugin.
  tessel::Status initialize(PluginHost& host) override { return host.make_single_instance(std::move(handler_)); }
  bool handle(PluginCall&) override { return false; }

 private:
  SecondLaunchHandler handler_;
};

}  // namespace

std::unique_ptr<Plugin> single_instance_plugin(SecondLaunchHandler handler) {
  return std::make_unique<SingleInstancePlugin>(std::move(handler));
}

}  // namespace webshell
