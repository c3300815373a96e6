// The application's commands offered to the pages, and the dispatcher that
// the window shell calls for every call that is not a plugin's.
#pragma once

#include "webshell/invoke.h"
#include "webshell/runtime.h"

namespace quarn {

// Answers whether the call named one of the application's commands; the
// call has then been answered or handed to a worker that answers it.
bool invoke_handler(webshell::Runtime& runtime, webshell::Invoke& call);

}  // namespace quarn
