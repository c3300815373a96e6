// A runtime without a display for tests of the application's logic and of
// the plugins: windows are entries in a list, requests are recorded, and
// main-thread jobs and worker tasks wait in queues until the test runs them.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../src/event_hub.h"
#include "webshell/runtime.h"

namespace webshell::testing {

struct FakeWindow {
  std::string label;
  std::string title;
  std::optional<bool> focused = false;  // nothing: the focus query fails
  bool visible = true;
  bool minimized = false;
};

struct Emitted {
  std::optional<std::string> target;  // nothing: to all
  std::string event;
  Json payload;
};

class FakeRuntime final : public Runtime {
 public:
  FakeRuntime() = default;

  // The window list, in snapshot order.
  std::vector<FakeWindow> windows;
  // Close requests, in the order they were made.
  std::vector<std::string> close_requests;
  // Window actions as "<action> <label>" and titles set as "title <label> <text>".
  std::vector<std::string> window_actions;
  std::vector<Emitted> emitted;
  std::vector<WindowSpec> created;
  std::optional<int> exit_code;
  // When false, close requests cannot be queued.
  bool accepting_requests = true;
  // When set, create_window fails with this text.
  std::optional<std::string> create_error;
  // What snapshot_png delivers.
  std::optional<std::vector<std::uint8_t>> snapshot;
  // Files granted with allow_file, and the text it fails with when set.
  std::vector<std::string> allowed_files;
  std::optional<std::string> allow_error;
  // Addresses handed to open_url, and the text it fails with when set.
  std::vector<std::string> opened_urls;
  std::optional<std::string> open_error;

  FakeWindow& add_window(std::string label);
  void remove_window(std::string_view label);
  FakeWindow* window(std::string_view label);

  // Runs queued main-thread jobs and worker tasks (and whatever they queue)
  // until both queues are empty.
  void run_pending();
  std::size_t pending_tasks() const { return tasks_.size(); }
  // Runs only the worker tasks queued so far.
  void run_tasks();

  std::vector<std::string> window_labels() const override;
  bool has_window(std::string_view label) const override;
  std::optional<WindowInfo> window_info(std::string_view label) const override;
  std::optional<bool> is_focused(std::string_view label) const override;
  bool request_close(std::string_view label) override;
  bool set_window_title(std::string_view label, const std::string& title) override;
  bool window_action(std::string_view label, WindowAction action) override;
  tessel::Status create_window(const WindowSpec& spec) override;
  tessel::Status allow_file(std::string_view path) override;
  tessel::Status open_url(std::string_view url) override;
  void emit(std::string_view event, const Json& payload) override;
  void emit_to(std::string_view label, std::string_view event, const Json& payload) override;
  ListenerId listen(std::string event, EventHandler handler) override;
  void run_on_main(std::function<void()> job) override;
  void spawn(std::function<void()> task) override;
  void exit(int code) override;
  void snapshot_png(std::string_view label,
                    std::function<void(std::optional<std::vector<std::uint8_t>>)> done) override;
  void call_page_function(std::string_view label, const std::string& body,
                          std::function<void(std::optional<std::string>)> done) override;
  StateRegistry& states() override { return states_; }

  // Delivers an event from a page to the application-wide listeners (as
  // worker tasks), as the event plugin does.
  void page_emits(std::string_view source, std::string_view event, const Json& payload);

 private:
  void publish(std::optional<std::string> target, std::string_view event, const Json& payload, std::string source);

  StateRegistry states_;
  EventHub events_;
  std::deque<std::function<void()>> main_jobs_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace webshell::testing
