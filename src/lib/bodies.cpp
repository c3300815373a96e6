// Wires the window, screenshot, clipboard and mesh-operation modules into
// the command table.
#include "quarn/bodies.h"

#include <cstdio>
#include <future>
#include <memory>
#include <vector>

#include "quarn/clipboard/clipboard_writer.h"
#include "quarn/clipboard/gtk_clipboard.h"
#include "quarn/help_windows.h"
#include "quarn/mesh_ops/mesh_op.h"
#include "quarn/print/gtk_pdf_printer.h"
#include "quarn/print/print_request.h"
#include "quarn/screenshot/screenshot.h"
#include "quarn/secrets/secret_store.h"
#include "quarn/tab_windows.h"
#include "tessel/service.h"

namespace quarn {
namespace {

// The windows with their focus, asked on the main thread, where window
// queries belong; the calling worker waits for the answer.
std::vector<screenshot::WindowFocus> window_focus(webshell::Runtime& runtime) {
  // The promise is held by a shared pointer because it can't be copied: this way the job can be,
  // and both sides keep the promise alive.
  auto answer = std::make_shared<std::promise<std::vector<screenshot::WindowFocus>>>();
  std::future<std::vector<screenshot::WindowFocus>> windows = answer->get_future();
  runtime.run_on_main([&runtime, answer] {
    std::vector<screenshot::WindowFocus> list;
    for (const std::string& label : runtime.window_labels()) list.push_back({label, runtime.is_focused(label)});
    answer->set_value(std::move(list));
  });
  // Blocks until the job has run, which also keeps the captured runtime reference valid. The
  // capture command is listed as async, so the wait falls in its spawned task.
  return windows.get();
}

}  // namespace

// Each body set here replaces an empty function; the dispatcher answers a command whose body is
// empty with an error instead of calling it.
CommandBodies default_command_bodies() {
  CommandBodies bodies;
  bodies.open_help_window = open_help_window;
  bodies.open_new_tab_with_payload = open_new_tab_with_payload;
  bodies.take_new_tab_payload_for_current_window = take_new_tab_payload_for_current_window;
  bodies.capture_screenshot = [](webshell::Runtime& runtime) {
    // The focus is read before the capture starts, so the snapshot works with the windows as they
    // were at that moment.
    const std::vector<screenshot::WindowFocus> windows = window_focus(runtime);
    return screenshot::capture_screenshot(windows, screenshot::runtime_snapshot(runtime));
  };
  bodies.clipboard_write = [](webshell::Runtime& runtime, Bytes records) -> tessel::Result<Json> {
    // The backend lives for this one call and gets a way to post jobs to the main thread, as the
    // command itself runs in a spawned task.
    clipboard::GtkClipboardBackend backend(
        [&runtime](std::function<void()> job) { runtime.run_on_main(std::move(job)); });
    if (auto written = clipboard::clipboard_job(std::move(records), backend); !written)
      return std::move(written).take_error();
    return Json(nullptr);
  };
  bodies.mesh_op = [](Bytes request) { return mesh_ops::mesh_op_job(std::move(request), tessel::run_mesh_request); };
  // One store for the process: without a Secret Service its memory is the session's.
  auto secrets = std::make_shared<secrets::SecretStore>(secrets::libsecret_backend(), [](std::string_view notice) {
    // A string_view need not end in a NUL, so its length is passed as the precision.
    std::fprintf(stderr, "quarn5: secret store: %.*s\n", static_cast<int>(notice.size()), notice.data());
  });
  // The three secret bodies each hold a copy of the pointer, so a value set by one is found by the
  // others, even when it is kept only in memory.
  bodies.secret_get = [secrets](std::string_view name) -> tessel::Result<Json> {
    auto value = secrets->get(name);
    if (!value) return std::move(value).take_error();
    // The outer star opens the result, the inner one the optional: a name without a value answers
    // null, not an error.
    return *value ? Json(**value) : Json(nullptr);
  };
  bodies.secret_set = [secrets](std::string_view name, std::string value) -> tessel::Result<Json> {
    auto kept = secrets->set(name, std::move(value));
    if (!kept) return std::move(kept).take_error();
    // The reply tells the page where the value went, so it can tell a lasting store from one that
    // ends with the process.
    return Json{{"stored", *kept == secrets::Kept::secret_service ? "secret-service" : "memory"}};
  };
  bodies.secret_delete = [secrets](std::string_view name) -> tessel::Result<Json> {
    if (auto removed = secrets->remove(name); !removed) return std::move(removed).take_error();
    return Json(nullptr);
  };
  bodies.print_pdf = [](webshell::Runtime& runtime, Bytes request) -> tessel::Result<Json> {
    print::GtkPdfPrinter printer([&runtime](std::function<void()> job) { runtime.run_on_main(std::move(job)); });
    if (auto printed = print::print_pdf_job(std::move(request), printer); !printed)
      return std::move(printed).take_error();
    return Json(nullptr);
  };
  return bodies;
}

}  // namespace quarn
