// The page's host-service plugins, by name.
#include <string>
#include <utility>

#include "kOpenerLinksScript.h"
#include "kShellLinksScript.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

// Provides plugins that amount to a name and, for opener and shell, a script for the page; no
// command is added here, unlike in the plugins that call add in their constructors.
class HostServicePlugin final : public TablePlugin {
 public:
  explicit HostServicePlugin(std::string name, std::string script = {})
      : name_(std::move(name)), script_(std::move(script)) {}
  // The view points into name_, so it must not outlive the plugin.
  std::string_view name() const override { return name_; }
  std::string page_script() const override { return script_; }

 private:
  std::string name_;
  std::string script_;
};

}  // namespace

std::unique_ptr<Plugin> opener_plugin() { return std::make_unique<HostServicePlugin>("opener", kOpenerLinksScript); }
std::unique_ptr<Plugin> os_plugin() { return std::make_unique<HostServicePlugin>("os"); }
std::unique_ptr<Plugin> fs_plugin() { return std::make_unique<HostServicePlugin>("fs"); }
// Shares its name with the plugin that http_plugin(HttpTransportFactory) builds but adds none of
// its fetch commands; the argument alone picks between them.
std::unique_ptr<Plugin> http_plugin() { return std::make_unique<HostServicePlugin>("http"); }
std::unique_ptr<Plugin> dialog_plugin() { return std::make_unique<HostServicePlugin>("dialog"); }
std::unique_ptr<Plugin> shell_plugin() { return std::make_unique<HostServicePlugin>("shell", kShellLinksScript); }
std::unique_ptr<Plugin> clipboard_plugin() { return std::make_unique<HostServicePlugin>("clipboard-manager"); }

}  // namespace webshell
