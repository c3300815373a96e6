// The base of the host-service plugins: commands that answer through the
// call's reply, now or later (on a worker task or after a main-thread job),
// and the helpers they share: answering results, and the framed raw body
// that carries named arguments in front of bytes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "tessel/result.h"
#include "webshell/plugin.h"

namespace webshell {

class ServicePlugin : public Plugin {
 public:
  using Command = std::function<void(PluginCall&)>;

  bool handle(PluginCall& call) final;
  std::string page_script() const override { return script_; }

 protected:
  explicit ServicePlugin(std::string script = {}) : script_(std::move(script)) {}
  void add(std::string command, Command body) { commands_.emplace(std::move(command), std::move(body)); }

 private:
  std::map<std::string, Command, std::less<>> commands_;
  std::string script_;
};

void answer(const Reply& reply, const tessel::Result<Json>& result);

// The named arguments of a call: the JSON body, or the head of a framed raw
// body (a u32 little-endian length N, N bytes of a JSON object with the
// named arguments, and the data filling the rest). `data` gets the framed
// body's bytes (empty for a JSON body).
tessel::Result<Invoke> named_arguments(std::string_view operation, const Invoke& call, Bytes& data);

}  // namespace webshell
