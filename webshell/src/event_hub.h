// Who listens to which event: the pages' listeners (by the window of the
// page, the event name and an optional target window) and the
// application-wide listeners of the program.
//
// An event emitted to all windows reaches every listener of its name; an
// event emitted to window W reaches the listeners that name W as their
// target and the untargeted listeners of W's own page.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshell/runtime.h"

namespace webshell {

class EventHub {
 public:
  ListenerId add_page_listener(std::string page, std::string event, std::optional<std::string> target);
  // Removes a page's listener; false when that page has no such listener.
  bool remove_page_listener(std::string_view page, ListenerId id);
  // Forgets every listener of a page (it navigated away or its window went).
  void clear_page(std::string_view page);
  // Pages with a listener that an event emitted to `target` (nothing: all
  // windows) reaches, each once.
  std::vector<std::string> pages_for(std::string_view event, std::optional<std::string_view> target) const;

  ListenerId add_app_listener(std::string event, EventHandler handler);
  std::vector<EventHandler> app_listeners_for(std::string_view event) const;

 private:
  struct PageListener {
    std::string page;
    std::string event;
    std::optional<std::string> target;
  };
  struct AppListener {
    std::string event;
    EventHandler handler;
  };

  mutable std::mutex lock_;
  ListenerId next_id_ = 1;
  std::map<ListenerId, PageListener> pages_;
  std::map<ListenerId, AppListener> app_;
};

// Event names are made of letters, digits and "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

}  // namespace webshell
