// Where a page's call goes: a plugin command past the access checker to its
// plugin, anything else to the application's command hook; names that
// nobody knows are rejected with the not-found text.
#pragma once

#include <vector>

#include "webshell/access.h"
#include "webshell/hooks.h"
#include "webshell/plugin.h"

namespace webshell {

class CallRouter {
 public:
  CallRouter(const AccessChecker& access, std::vector<Plugin*> plugins, InvokeHandler app_commands);

  // Answers the call, now or (for asynchronous commands) later.
  void route(Runtime& runtime, Invoke& call) const;

 private:
  const AccessChecker& access_;
  std::vector<Plugin*> plugins_;
  InvokeHandler app_commands_;
};

// The not-found rejection text.
std::string not_found_text(std::string_view command);

}  // namespace webshell
