// The display-less runtime of the tests.
#include "fake_runtime.h"

#include <algorithm>
#include <utility>

namespace webshell::testing {

// Stands in for a display by keeping windows in a list, recording requests in public vectors and
// parking callbacks in two queues. Queued work waits until the test calls run_pending or
// run_tasks, so the test decides when listeners and replies run. emit, emit_to and page_emits meet
// in publish, which records the event and queues one task per application-wide listener. The
// queues and lists have no lock, so one thread has to drive them.
FakeWindow& FakeRuntime::add_window(std::string label) {
  FakeWindow window;
  window.label = std::move(label);
  windows.push_back(std::move(window));
  // Points into the vector: a later add_window or remove_window can leave the reference dangling.
  return windows.back();
}

void FakeRuntime::remove_window(std::string_view label) {
  std::erase_if(windows, [label](const FakeWindow& w) { return w.label == label; });
}

FakeWindow* FakeRuntime::window(std::string_view label) {
  for (FakeWindow& w : windows)
    if (w.label == label) return &w;
  return nullptr;
}

void FakeRuntime::run_pending() {
  // Either queue can refill the other, hence the outer loop; a job that keeps queueing itself
  // keeps this from returning.
  while (!main_jobs_.empty() || !tasks_.empty()) {
    while (!main_jobs_.empty()) {
      auto job = std::move(main_jobs_.front());
      // Popped before the call, so a job that calls run_pending itself does not meet its own entry
      // again.
      main_jobs_.pop_front();
      job();
    }
    run_tasks();
  }
}

void FakeRuntime::run_tasks() {
  std::deque<std::function<void()>> now;
  // The swap fixes the batch: tasks spawned while it runs land in the emptied queue and wait for
  // the next call.
  now.swap(tasks_);
  for (auto& task : now) task();
}

std::vector<std::string> FakeRuntime::window_labels() const {
  std::vector<std::string> labels;
  for (const FakeWindow& w : windows) labels.push_back(w.label);
  return labels;
}

bool FakeRuntime::has_window(std::string_view label) const {
  return std::any_of(windows.begin(), windows.end(), [label](const FakeWindow& w) { return w.label == label; });
}

std::optional<WindowInfo> FakeRuntime::window_info(std::string_view label) const {
  for (const FakeWindow& w : windows) {
    if (w.label != label) continue;
    // A failing focus query reads as unfocused here, while is_focused passes the empty value on.
    return WindowInfo{w.title, 800, 600, w.visible, w.focused.value_or(false), w.minimized, "light"};
  }
  return std::nullopt;
}

std::optional<bool> FakeRuntime::is_focused(std::string_view label) const {
  for (const FakeWindow& w : windows)
    if (w.label == label) return w.focused;
  return std::nullopt;
}

bool FakeRuntime::request_close(std::string_view label) {
  if (!accepting_requests) return false;
  // Only recorded; the window stays listed until remove_window.
  close_requests.emplace_back(label);
  return true;
}

bool FakeRuntime::set_window_title(std::string_view label, const std::string& title) {
  FakeWindow* w = window(label);
  if (w == nullptr) return false;
  w->title = title;
  window_actions.push_back("title " + std::string(label) + " " + title);
  return true;
}

bool FakeRuntime::window_action(std::string_view label, WindowAction action) {
  if (window(label) == nullptr) return false;
  // Indexed by the enum's value, so the order has to follow WindowAction.
  const char* names[] = {"show", "focus", "unminimize", "destroy"};
  window_actions.push_back(std::string(names[static_cast<int>(action)]) + " " + std::string(label));
  return true;
}

tessel::Status FakeRuntime::create_window(const WindowSpec& spec) {
  // Both failures return before anything is recorded, so created holds successful calls only.
  if (create_error) return tessel::fail(*create_error);
  if (has_window(spec.label)) return tessel::fail("a window with the label " + spec.label + " already exists");
  created.push_back(spec);
  add_window(spec.label).title = spec.title;
  return tessel::ok_status();
}

tessel::Status FakeRuntime::allow_file(std::string_view path) {
  if (allow_error) return tessel::fail(*allow_error);
  allowed_files.emplace_back(path);
  return tessel::ok_status();
}

tessel::Status FakeRuntime::open_url(std::string_view url) {
  // Recorded before the error check, so a failing open is listed too; allow_file records successes
  // only.
  opened_urls.emplace_back(url);
  if (open_error) return tessel::fail(*open_error);
  return tessel::ok_status();
}

void FakeRuntime::publish(std::optional<std::string> target, std::string_view event, const Json& payload,
                          std::string source) {
  emitted.push_back(Emitted{target, std::string(event), payload});
  // The target is recorded but does not filter: application listeners also hear events sent to one
  // window.
  for (const EventHandler& handler : events_.app_listeners_for(event)) {
    // The task runs after publish has returned, so it owns its copy of the event.
    AppEvent copy{std::string(event), payload, source};
    spawn([handler, copy = std::move(copy)] { handler(copy); });
  }
}

void FakeRuntime::emit(std::string_view event, const Json& payload) { publish(std::nullopt, event, payload, ""); }

void FakeRuntime::emit_to(std::string_view label, std::string_view event, const Json& payload) {
  publish(std::string(label), event, payload, "");
}

void FakeRuntime::page_emits(std::string_view source, std::string_view event, const Json& payload) {
  publish(std::nullopt, event, payload, std::string(source));
}

ListenerId FakeRuntime::listen(std::string event, EventHandler handler) {
  return events_.add_app_listener(std::move(event), std::move(handler));
}

void FakeRuntime::run_on_main(std::function<void()> job) { main_jobs_.push_back(std::move(job)); }

void FakeRuntime::spawn(std::function<void()> task) { tasks_.push_back(std::move(task)); }

void FakeRuntime::exit(int code) {
  // The first code wins: exit(1) then exit(0) leaves 1.
  if (!exit_code) exit_code = code;
}

void FakeRuntime::snapshot_png(std::string_view, std::function<void(std::optional<std::vector<std::uint8_t>>)> done) {
  // Reads snapshot when the job runs, so a test may still set it after the request.
  run_on_main([this, done = std::move(done)] { done(snapshot); });
}

void FakeRuntime::call_page_function(std::string_view, const std::string&,
                                     std::function<void(std::optional<std::string>)> done) {
  run_on_main([done = std::move(done)] { done(std::nullopt); });
}

}  // namespace webshell::testing
