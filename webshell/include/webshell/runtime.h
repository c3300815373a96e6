// The application handle: what the shell's logic may ask of the window
// shell. The GTK implementation stands behind it in the application; tests
// put a fake in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/json.h"

namespace webshell {

class Runtime {
 public:
  virtual ~Runtime() = default;

  // Labels of the open windows, in the order they were created.
  virtual std::vector<std::string> window_labels() const = 0;
  virtual std::optional<std::string> window_title(std::string_view label) const = 0;

  // Events to every page, or to the page of one window.
  virtual void emit(std::string_view event, const Json& payload) = 0;
  virtual void emit_to(std::string_view label, std::string_view event, const Json& payload) = 0;

  // Runs a job on the main thread in a later turn of the event loop.
  virtual void run_on_main(std::function<void()> job) = 0;

  // Ends the event loop; the process exits with the code.
  virtual void exit(int code) = 0;

  // PNG snapshot of a window's web view, delivered on the main thread
  // (nothing when the window is gone or the snapshot failed).
  virtual void snapshot_png(std::string_view label,
                            std::function<void(std::optional<std::vector<std::uint8_t>>)> done) = 0;

  // Runs an async function body in a window's page and delivers its result
  // as JSON text, or nothing when the window is gone or the script failed.
  virtual void call_page_function(std::string_view label, const std::string& body,
                                  std::function<void(std::optional<std::string>)> done) = 0;
};

}  // namespace webshell
