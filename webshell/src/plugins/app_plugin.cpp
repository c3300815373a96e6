// The app plugin: the application's name, version and identifier.
#include "builtin.h"

namespace webshell {
namespace {

// Answers queries about the application from values fixed at construction. The name, version and
// identifier are copied from the config into JSON, and each handler captures its own copy, so the
// config need not outlive the constructor. The handlers ignore the call's arguments and cannot
// fail; TablePlugin sends their results as the reply.
class AppPlugin final : public TablePlugin {
 public:
  explicit AppPlugin(const app::AppConfig& config) {
    const Json name(config.product_name), version(config.version), identifier(config.identifier);
    add("name", [name](PluginCall&) -> tessel::Result<Json> { return name; });
    add("version", [version](PluginCall&) -> tessel::Result<Json> { return version; });
    add("identifier", [identifier](PluginCall&) -> tessel::Result<Json> { return identifier; });
    add("framework_version", [](PluginCall&) -> tessel::Result<Json> { return Json(std::string(kFrameworkVersion)); });
    add("supports_multiple_windows", [](PluginCall&) -> tessel::Result<Json> { return Json(true); });
  }
  std::string_view name() const override { return "app"; }
};

}  // namespace

std::unique_ptr<Plugin> app_plugin(const app::AppConfig& config) { return std::make_unique<AppPlugin>(config); }

}  // namespace webshell
