// The command dispatcher: exact names, arguments taken in table order with
// the first failure deciding the reply, and the small command bodies.
#include "quarn/commands.h"

#include <array>
#include <exception>
#include <memory>
#include <utility>
#include <variant>

#include "quarn/states.h"
#include "quarn/window_events.h"
#include "webshell/args.h"

namespace quarn {
namespace {

using webshell::ArgReader;
using webshell::Invoke;
using webshell::Runtime;

// What a body answers: a JSON value or raw bytes, or an error text.
using Answer = tessel::Result<std::variant<Json, Bytes>>;

// Maps a command name from the page to a function and makes its outcome the reply. The dispatcher
// finds the row in a constant table, checks the body's form, then runs the function at once or in
// a spawned task, as the row says. The functions read arguments, call the replaceable bodies or
// the shared states, and return an Answer. One function turns that Answer into a resolve or a
// reject, so command functions don't touch the reply themselves.
struct Context {
  const CommandBodies& bodies;
  Runtime& runtime;
};

struct Row {
  CommandInfo info;
  // The prefix of the rejection when an asynchronous body ends abnormally.
  std::string_view join_failure;
  // A plain function pointer, which lets the table of rows be a compile-time constant.
  Answer (*body)(const Context&, Invoke&);
};

// Lifts a JSON-only result into the wider Answer type; an error passes through unchanged.
Answer json(tessel::Result<Json> result) {
  if (!result) return std::move(result).take_error();
  return std::variant<Json, Bytes>(std::move(*result));
}

// Returned when a CommandBodies entry is empty, since calling an empty std::function would throw.
tessel::Error missing_body(std::string_view name) {
  return tessel::fail(std::string(name) + " is not available in this build");
}

Answer greet(const Context&, Invoke& call) {
  std::string name;
  ArgReader args(call);
  if (!args.text("name", name).ok()) return tessel::fail(args.error());
  return json(Json("Hello, " + name + "! Quarn 5 is at your service."));
}

Answer open_help_window(const Context& c, Invoke& call) {
  HelpWindowRequest request;
  ArgReader args(call);
  args.text("url", request.url).text("title", request.title).number("width", request.width);
  args.number("height", request.height).text("label", request.label);
  // Checked once after all reads, and before the body is looked up: a bad argument is reported
  // even when the body is absent.
  if (!args.ok()) return tessel::fail(args.error());
  if (!c.bodies.open_help_window) return missing_body("open_help_window");
  return json(c.bodies.open_help_window(c.runtime, request));
}

Answer quit_app(const Context& c, Invoke&) {
  // Set before continue_quit is called, so that code reached from there already finds the flag
  // true.
  c.runtime.state<Quitting>().store(true);
  continue_quit(c.runtime, std::nullopt);
  return json(Json(nullptr));
}

Answer take_pending_open_files(const Context& c, Invoke&) {
  // Marking the page as ready and emptying the list happen in one callback on the state. The files
  // are handed out once: a second call returns an empty list unless more were added in between.
  std::vector<std::string> files = c.runtime.state<PendingOpens>().with([](PendingOpensData& pending) {
    pending.frontend_ready = true;
    return std::exchange(pending.files, {});
  });
  return json(Json(std::move(files)));
}

Answer take_new_tab_payload_for_current_window(const Context& c, Invoke& call) {
  if (!c.bodies.take_new_tab_payload_for_current_window) return missing_body(call.command);
  // The window is the one the call came from, so a page can't name another window's payload.
  return json(c.bodies.take_new_tab_payload_for_current_window(c.runtime, call.window_label));
}

Answer open_new_tab_with_payload(const Context& c, Invoke& call) {
  NewTabRequest request;
  ArgReader args(call);
  args.value("payload", request.payload).optional_text("title", request.title);
  args.optional_number("width", request.width).optional_number("height", request.height);
  if (!args.ok()) return tessel::fail(args.error());
  if (!c.bodies.open_new_tab_with_payload) return missing_body(call.command);
  return json(c.bodies.open_new_tab_with_payload(c.runtime, std::move(request)));
}

Answer get_server_url_override(const Context& c, Invoke&) {
  std::optional<std::string> address =
      c.runtime.state<ServerUrlOverride>().with([](const std::optional<std::string>& value) { return value; });
  return json(address ? Json(*address) : Json(nullptr));
}

Answer ux_bridge_port(const Context&, Invoke&) { return json(Json(nullptr)); }

Answer install_kind(const Context&, Invoke&) { return json(Json("")); }

Answer capture_screenshot(const Context& c, Invoke& call) {
  if (!c.bodies.capture_screenshot) return missing_body(call.command);
  return json(c.bodies.capture_screenshot(c.runtime));
}

Answer clipboard_write(const Context& c, Invoke& call) {
  if (!c.bodies.clipboard_write) return missing_body(call.command);
  // The dispatcher has already rejected a body that is not raw, because this row has raw_body set;
  // the same holds for mesh_op and print_pdf.
  return json(c.bodies.clipboard_write(c.runtime, call.body.take_raw()));
}

Answer mesh_op(const Context& c, Invoke& call) {
  if (!c.bodies.mesh_op) return missing_body(call.command);
  tessel::Result<Bytes> reply = c.bodies.mesh_op(call.body.take_raw());
  if (!reply) return std::move(reply).take_error();
  // Answers with bytes, not JSON, so it builds the variant itself and does not go through json().
  return std::variant<Json, Bytes>(std::move(*reply));
}

Answer print_pdf(const Context& c, Invoke& call) {
  if (!c.bodies.print_pdf) return missing_body(call.command);
  return json(c.bodies.print_pdf(c.runtime, call.body.take_raw()));
}

Answer secret_get(const Context& c, Invoke& call) {
  std::string name;
  ArgReader args(call);
  if (!args.text("name", name).ok()) return tessel::fail(args.error());
  if (!c.bodies.secret_get) return missing_body(call.command);
  return json(c.bodies.secret_get(name));
}

Answer secret_set(const Context& c, Invoke& call) {
  std::string name, value;
  ArgReader args(call);
  if (!args.text("name", name).text("value", value).ok()) return tessel::fail(args.error());
  if (!c.bodies.secret_set) return missing_body(call.command);
  return json(c.bodies.secret_set(name, std::move(value)));
}

Answer secret_delete(const Context& c, Invoke& call) {
  std::string name;
  ArgReader args(call);
  if (!args.text("name", name).ok()) return tessel::fail(args.error());
  if (!c.bodies.secret_delete) return missing_body(call.command);
  return json(c.bodies.secret_delete(name));
}

// A row holds the name, the kind, whether the body must be raw, the failure prefix and the
// function. Only async rows need a prefix, as it is used only in the spawned task.
constexpr Row kRows[] = {
    {{"greet", CommandKind::sync, false}, {}, greet},
    {{"open_help_window", CommandKind::sync, false}, {}, open_help_window},
    {{"quit_app", CommandKind::sync, false}, {}, quit_app},
    {{"take_pending_open_files", CommandKind::sync, false}, {}, take_pending_open_files},
    {{"take_new_tab_payload_for_current_window", CommandKind::sync, false}, {}, take_new_tab_payload_for_current_window},
    {{"open_new_tab_with_payload", CommandKind::sync, false}, {}, open_new_tab_with_payload},
    {{"get_server_url_override", CommandKind::sync, false}, {}, get_server_url_override},
    {{"ux_bridge_port", CommandKind::sync, false}, {}, ux_bridge_port},
    {{"capture_screenshot", CommandKind::async, false}, "capture_screenshot task failed: ", capture_screenshot},
    {{"clipboard_write", CommandKind::async, true}, "clipboard thread failed: ", clipboard_write},
    {{"mesh_op", CommandKind::async, true}, "mesh backend thread failed: ", mesh_op},
    {{"print_pdf", CommandKind::async, true}, "print thread failed: ", print_pdf},
    {{"install_kind", CommandKind::sync, false}, {}, install_kind},
    // The Secret Service answers over D-Bus (and may wait on its keyring), so off the main thread.
    {{"secret_get", CommandKind::async, false}, "secret store task failed: ", secret_get},
    {{"secret_set", CommandKind::async, false}, "secret store task failed: ", secret_set},
    {{"secret_delete", CommandKind::async, false}, "secret store task failed: ", secret_delete},
};

// Copies the public half of each row at compile time, so the published table can't drift from the
// rows used for dispatch.
constexpr std::array<CommandInfo, std::size(kRows)> table_of() {
  std::array<CommandInfo, std::size(kRows)> out{};
  for (std::size_t i = 0; i < std::size(kRows); ++i) out[i] = kRows[i].info;
  return out;
}
constexpr auto kTable = table_of();

// Takes exactly one of three ways: reject with the error, resolve with JSON, or resolve with raw
// bytes.
void reply(const Invoke& call, Answer answer) {
  if (!answer) {
    call.reply.reject(answer.error());
  } else if (auto* value = std::get_if<Json>(&*answer)) {
    call.reply.resolve(*value);
  } else {
    call.reply.resolve_raw(std::move(std::get<Bytes>(*answer)));
  }
}

}  // namespace

std::span<const CommandInfo> command_table() { return kTable; }

// False means the name is unknown and the call was left untouched. True means it has been answered
// or a task has taken it over, so the caller must not use the call's contents after that.
bool invoke_handler(const CommandBodies& bodies, Runtime& runtime, Invoke& call) {
  const Row* row = nullptr;
  for (const Row& candidate : kRows) {
    if (candidate.info.name == call.command) {
      row = &candidate;
      break;
    }
  }
  if (row == nullptr) return false;
  // The check goes one way only: a raw body sent to a command that does not ask for one is not
  // rejected here.
  if (row->info.raw_body && !call.body.is_raw()) {
    call.reply.reject(std::string(row->info.name) + " expects a raw byte payload");
    return true;
  }
  // Holds references only, and the task below gets a copy of them, so the bodies and the runtime
  // must outlive each spawned task.
  const Context context{bodies, runtime};
  if (row->info.kind == CommandKind::sync) {
    // No try block here: an exception from a sync body goes on to the caller of invoke_handler.
    reply(call, row->body(context, call));
    return true;
  }
  // The task owns the call; nobody waits for it or joins it.
  runtime.spawn([context, row, call = std::make_shared<Invoke>(std::move(call))] {
    // A placeholder that is replaced on each path below, by the body's answer or by one of the
    // handlers.
    Answer answer = tessel::fail("");
    try {
      answer = row->body(context, *call);
    } catch (const std::exception& error) {
      // A print_pdf body that throws "no printer" is rejected with "print thread failed: no
      // printer".
      answer = tessel::fail(std::string(row->join_failure) + error.what());
    } catch (...) {
      answer = tessel::fail(std::string(row->join_failure) + "the task ended abnormally");
    }
    reply(*call, std::move(answer));
  });
  return true;
}

}  // namespace quarn
