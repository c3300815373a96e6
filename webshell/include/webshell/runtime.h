// The application handle: what the application's hooks, commands and the
// plugins may ask of the window shell. The GTK implementation stands behind
// it in the program; tests put a fake in its place (webshell/testing).
//
// Window queries and window requests belong to the main thread. Events,
// listeners, main-thread jobs, tasks, exit requests, snapshots and state
// lookups may be used from any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "tessel/result.h"
#include "webshell/json.h"
#include "webshell/state.h"
#include "webshell/window.h"

namespace webshell {

using ListenerId = std::uint64_t;

// An event as an application-wide listener receives it.
struct AppEvent {
  std::string name;
  Json payload;
  std::string source_label;  // the emitting page's window; empty when the shell emitted it
};
using EventHandler = std::function<void(const AppEvent&)>;

class Runtime {
 public:
  virtual ~Runtime() = default;

  // Labels of the windows that exist now; a fresh snapshot on every call.
  virtual std::vector<std::string> window_labels() const = 0;
  virtual bool has_window(std::string_view label) const = 0;
  virtual std::optional<WindowInfo> window_info(std::string_view label) const = 0;
  // Whether the window has the focus; nothing when the query fails.
  virtual std::optional<bool> is_focused(std::string_view label) const = 0;

  // Queued to the event loop and carried out after the current hook or
  // command has returned. The page may refuse the close. False when the
  // request cannot be queued.
  virtual bool request_close(std::string_view label) = 0;
  virtual bool set_window_title(std::string_view label, const std::string& title) = 0;
  virtual bool window_action(std::string_view label, WindowAction action) = 0;
  // Builds a window now (main thread); the error names what went wrong.
  virtual tessel::Status create_window(const WindowSpec& spec) = 0;

  // Grants the file-system plugin's commands one file, such as a file named
  // at launch; fails when the path cannot be granted.
  virtual tessel::Status allow_file(std::string_view path) = 0;
  // Opens an address with the system's default handler (the opener's
  // open-URL operation); the error says why it could not.
  virtual tessel::Status open_url(std::string_view url) = 0;

  // Events to every window's page and every application-wide listener, or
  // to one window. The payload reaches the pages as a value, never as
  // script text.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  virtual void emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;
  // Application-wide listener, for the life of the process, for events
  // from any page or from the shell; the handler runs on a worker thread.
  virtual ListenerId listen(std::string event, EventHandler handler) = 0;

  // Runs a job on the main thread in a later turn of the event loop.
  virtual void run_on_main(std::function<void()> job) = 0;
  // Runs a task on the blocking worker pool.
  virtual void spawn(std::function<void()> task) = 0;
  // Ends the event loop; the process then exits with the code.
  virtual void exit(int code) = 0;

  // PNG image of a window's web view, delivered on the main thread
  // (nothing when the window is gone or the snapshot failed).
  virtual void snapshot_png(std::string_view label,
                            std::function<void(std::optional<std::vector<std::uint8_t>>)> done) = 0;
  // Runs an async function body in a window's page and delivers its result
  // as JSON text, or nothing when the window is gone or the script failed.
  virtual void call_page_function(std::string_view label, const std::string& body,
                                  std::function<void(std::optional<std::string>)> done) = 0;

  virtual StateRegistry& states() = 0;

  // A managed state; every state is registered before the first hook runs,
  // so a missing one is a programming error and ends the process.
  template <typename T>
  T& state() {
    T* value = states().find<T>();
    if (value == nullptr) {
      std::fprintf(stderr, "state %s is not managed\n", typeid(T).name());
      std::abort();
    }
    return *value;
  }
};

}  // namespace webshell
