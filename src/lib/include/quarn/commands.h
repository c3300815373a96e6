// The commands the application offers to its pages, and the dispatcher that
// the window shell calls for every call that is not a plugin's.
//
// Synchronous commands run on the main thread inside the dispatcher and are
// answered before it returns. Asynchronous commands are handed, with their
// call and its reply, to one task each on the worker pool; the dispatcher
// returns at once and the task replies when its body has finished.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tessel/result.h"
#include "webshell/invoke.h"
#include "webshell/runtime.h"

namespace quarn {

using webshell::Bytes;
using webshell::Json;

struct HelpWindowRequest {
  std::string url;
  std::string title;
  double width = 0;
  double height = 0;
  std::string label;
};

struct NewTabRequest {
  Json payload;
  std::optional<std::string> title;
  std::optional<double> width;
  std::optional<double> height;
};

// The bodies that live in their own modules, called once the dispatcher has
// taken their arguments. The window bodies run on the main thread; the
// others on a worker, where they may wait as long as they need.
struct CommandBodies {
  std::function<tessel::Result<Json>(webshell::Runtime&, const HelpWindowRequest&)> open_help_window;
  std::function<tessel::Result<Json>(webshell::Runtime&, NewTabRequest)> open_new_tab_with_payload;
  std::function<tessel::Result<Json>(webshell::Runtime&, std::string_view caller)>
      take_new_tab_payload_for_current_window;
  // Answers the PNG bytes as a JSON array of numbers.
  std::function<tessel::Result<Json>(webshell::Runtime&)> capture_screenshot;
  // The clipboard record list; answers null.
  std::function<tessel::Result<Json>(webshell::Runtime&, Bytes)> clipboard_write;
  // One mesh operation request; answers the reply bytes.
  std::function<tessel::Result<Bytes>(Bytes)> mesh_op;
  // The print_pdf body (a header and the PDF document); answers null.
  std::function<tessel::Result<Json>(webshell::Runtime&, Bytes)> print_pdf;
  // The desktop's secret store: the value or null; {"stored": "secret-service" or "memory"}; null.
  std::function<tessel::Result<Json>(std::string_view name)> secret_get;
  std::function<tessel::Result<Json>(std::string_view name, std::string value)> secret_set;
  std::function<tessel::Result<Json>(std::string_view name)> secret_delete;
};

enum class CommandKind { sync, async };

struct CommandInfo {
  std::string_view name;
  CommandKind kind;
  bool raw_body;  // the whole body must be raw bytes
};

// The command table, in no particular order.
std::span<const CommandInfo> command_table();

// Answers whether the call named one of the application's commands; such a
// call has then been answered, or handed to a task that answers it.
bool invoke_handler(const CommandBodies& bodies, webshell::Runtime& runtime, webshell::Invoke& call);

}  // namespace quarn
