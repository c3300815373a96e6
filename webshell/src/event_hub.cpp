// Listener bookkeeping for event delivery.
#include "event_hub.h"

#include <algorithm>
#include <utility>

namespace webshell {

// Keeps the page and application listeners in two maps that share one lock and one id counter, so
// an id is never used in both. The lookups return copies, which lets the caller deliver an event
// after the lock is released; a handler may then add or remove listeners without a deadlock.
ListenerId EventHub::add_page_listener(std::string page, std::string event, std::optional<std::string> target) {
  std::lock_guard guard(lock_);
  const ListenerId id = next_id_++;
  pages_.emplace(id, PageListener{std::move(page), std::move(event), std::move(target)});
  return id;
}

bool EventHub::remove_page_listener(std::string_view page, ListenerId id) {
  std::lock_guard guard(lock_);
  auto it = pages_.find(id);
  // The page has to match as well, so one page cannot remove another's listener by its id.
  if (it == pages_.end() || it->second.page != page) return false;
  pages_.erase(it);
  return true;
}

void EventHub::clear_page(std::string_view page) {
  std::lock_guard guard(lock_);
  std::erase_if(pages_, [page](const auto& entry) { return entry.second.page == page; });
}

std::vector<std::string> EventHub::pages_for(std::string_view event, std::optional<std::string_view> target) const {
  std::lock_guard guard(lock_);
  std::vector<std::string> out;
  for (const auto& [id, listener] : pages_) {
    if (listener.event != event) continue;
    // For an event to "main", a listener on page "settings" is reached if its target is "main",
    // but not if it has no target. A listener on "main" that targets "settings" is passed over.
    const bool reached = !target || (listener.target ? *listener.target == *target : listener.page == *target);
    // A page with several matching listeners is listed once, at the place of its lowest id.
    if (reached && std::find(out.begin(), out.end(), listener.page) == out.end()) out.push_back(listener.page);
  }
  return out;
}

ListenerId EventHub::add_app_listener(std::string event, EventHandler handler) {
  std::lock_guard guard(lock_);
  const ListenerId id = next_id_++;
  app_.emplace(id, AppListener{std::move(event), std::move(handler)});
  return id;
}

std::vector<EventHandler> EventHub::app_listeners_for(std::string_view event) const {
  std::lock_guard guard(lock_);
  std::vector<EventHandler> out;
  for (const auto& [id, listener] : app_)
    if (listener.event == event) out.push_back(listener.handler);
  return out;
}

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

}  // namespace webshell
