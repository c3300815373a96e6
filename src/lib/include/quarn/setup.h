// The setup hook: runs once on the main thread after the main window exists.
#pragma once

#include "tessel/result.h"
#include "webshell/runtime.h"

namespace quarn {

// Listens for "close-cancelled" from any page, which ends a quit in progress.
tessel::Status setup_app(webshell::Runtime& runtime);

}  // namespace quarn
