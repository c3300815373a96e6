// Fills the window label into the host script compiled in from js/host.js.
#include "host_script.h"

#include "../ipc_protocol.h"
#include "kHostScriptSource.h"

namespace webshell {

std::string host_script(std::string_view window_label, std::string_view plugin_scripts) {
  std::string script(kHostScriptSource);
  const std::string placeholder = "__WINDOW_LABEL__";
  const std::string label = json_text(Json(std::string(window_label)));
  if (auto at = script.find(placeholder); at != std::string::npos) script.replace(at, placeholder.size(), label);
  script += plugin_scripts;
  return script;
}

}  // namespace webshell
