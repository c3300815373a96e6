// The webview plugin: a page creates a window of its own on one of the
// application's pages, and lists the web views. Creation is reported to the
// new window's label with the created or the error event.
#include <utility>

#include "builtin.h"
#include "webshell/args.h"
#include "webshell/origin.h"

namespace webshell {
namespace {

bool valid_label(const std::string& label) {
  if (label.empty()) return false;
  for (char c : label)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
          c == ':' || c == '_'))
      return false;
  return true;
}

// The page path of an application page given as an address or a path.
std::optional<std::string> page_path(const std::string& url) {
  if (is_app_page(url)) return url.substr(kAppOrigin.size() + 1);
  if (url.find("://") != std::string::npos || url.starts_with("//")) return std::nullopt;
  return url.starts_with("/") ? url.substr(1) : url;
}

class WebviewPlugin final : public TablePlugin {
 public:
  WebviewPlugin() {
    add("create_webview_window", [](PluginCall& call) { return create(call); });
    add("get_all_webviews", [](PluginCall& call) -> tessel::Result<Json> {
      Json views = Json::array();
      for (const std::string& label : call.runtime.window_labels())
        views.push_back(Json{{"label", label}, {"windowLabel", label}});
      return views;
    });
  }
  std::string_view name() const override { return "webview"; }

 private:
  static tessel::Result<Json> create(PluginCall& call) {
    WindowSpec spec;
    std::string url;
    std::optional<std::string> title;
    std::optional<double> width, height;
    std::optional<bool> decorations;
    ArgReader args(call.invoke);
    args.text("label", spec.label).text("url", url).optional_text("title", title);
    args.optional_number("width", width).optional_number("height", height).optional_boolean("decorations", decorations);
    if (!args.ok()) return tessel::fail(args.error());
    if (!valid_label(spec.label))
      return tessel::fail("create_webview_window: invalid label \"" + spec.label + "\": use letters, digits and - / : _");
    auto path = page_path(url);
    if (!path) return tessel::fail("create_webview_window: " + url + " is not a page of the application");
    spec.url = *path;
    spec.title = title.value_or("");
    spec.width = width.value_or(800);
    spec.height = height.value_or(600);
    spec.decorated = decorations.value_or(true);
    Runtime& runtime = call.runtime;
    // The window is built in a later turn of the event loop; the page learns
    // the outcome from the events sent to the new label.
    runtime.run_on_main([&runtime, spec = std::move(spec)] {
      if (runtime.has_window(spec.label)) {
        runtime.emit_to(spec.label, kErrorEvent, Json("a window with the label " + spec.label + " already exists"));
        return;
      }
      if (auto built = runtime.create_window(spec); !built) {
        runtime.emit_to(spec.label, kErrorEvent, Json(built.error()));
        return;
      }
      runtime.emit_to(spec.label, kCreatedEvent, Json(nullptr));
    });
    return Json(nullptr);
  }
};

}  // namespace

std::unique_ptr<Plugin> webview_plugin() { return std::make_unique<WebviewPlugin>(); }

}  // namespace webshell
