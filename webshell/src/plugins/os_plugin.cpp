// The OS plugin: the system the page runs on.
#include <memory>

#include "os_info.h"
#include "webshell/plugins.h"

namespace webshell {
namespace {

// Answers questions about the system from a table filled in the constructor. The platform, type,
// family and extension answers are fixed for Linux, while architecture, version and locale are
// read through os_info again on each call, so nothing is cached. No command here reads arguments.
class OsPlugin final : public TablePlugin {
 public:
  OsPlugin() {
    add("platform", [](PluginCall&) -> tessel::Result<Json> { return Json("linux"); });
    add("os_type", [](PluginCall&) -> tessel::Result<Json> { return Json("linux"); });
    add("family", [](PluginCall&) -> tessel::Result<Json> { return Json("unix"); });
    add("exe_extension", [](PluginCall&) -> tessel::Result<Json> { return Json(""); });
    add("arch", [](PluginCall&) -> tessel::Result<Json> { return Json(os_info::arch_name(os_info::machine())); });
    add("version", [](PluginCall&) -> tessel::Result<Json> { return Json(os_info::system_version()); });
    add("locale", [](PluginCall&) -> tessel::Result<Json> {
      auto tag = os_info::user_locale();
      // A missing locale becomes JSON null, a successful answer rather than an error.
      return tag ? Json(*tag) : Json(nullptr);
    });
  }
  std::string_view name() const override { return "os"; }
};

}  // namespace

std::unique_ptr<Plugin> os_plugin() { return std::make_unique<OsPlugin>(); }

}  // namespace webshell
