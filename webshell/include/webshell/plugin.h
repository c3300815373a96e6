// Plugins of the window shell: each answers the page's calls named
// "plugin:<name>|<command>" that the access checker let through, may add a
// script to every page, and is initialised in registration order while the
// application is built.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/result.h"
#include "webshell/access.h"
#include "webshell/invoke.h"
#include "webshell/runtime.h"

namespace webshell {

// A later launch of the program: its argument list (program path first)
// and its working directory; called on the main thread.
using SecondLaunchHandler =
    std::function<void(Runtime&, const std::vector<std::string>& args, const std::string& working_dir)>;

// What a plugin may set up while the application is built.
class PluginHost {
 public:
  virtual ~PluginHost() = default;
  // Makes the program single-instance: when another copy already runs,
  // this launch is handed to it and this copy ends with exit code 0 once
  // the build is done; otherwise later launches reach `handler` here.
  virtual tessel::Status make_single_instance(SecondLaunchHandler handler) = 0;
};

struct PluginCall {
  Runtime& runtime;
  const AccessChecker& access;
  std::string_view command;  // the part after "|"
  Invoke& invoke;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  virtual std::string_view name() const = 0;
  virtual tessel::Status initialize(PluginHost&) { return tessel::ok_status(); }
  // Answers the call, now or later; false when the plugin has no such
  // command (the call is then left unanswered for the caller to reject).
  virtual bool handle(PluginCall& call) = 0;
  virtual std::string page_script() const { return {}; }
};

// A plugin whose commands answer synchronously from a table.
class TablePlugin : public Plugin {
 public:
  using Command = std::function<tessel::Result<Json>(PluginCall&)>;

  bool handle(PluginCall& call) override;

 protected:
  void add(std::string command, Command body) { commands_.emplace(std::move(command), std::move(body)); }

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

// The single-instance plugin: hands later launches to this copy.
std::unique_ptr<Plugin> single_instance_plugin(SecondLaunchHandler handler);

}  // namespace webshell
