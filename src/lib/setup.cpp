// The setup hook.
#include "quarn/setup.h"

#include "quarn/window_events.h"

namespace quarn {

tessel::Status setup_app(webshell::Runtime& runtime) {
  runtime.listen(std::string(kCloseCancelledEvent),
                 [&runtime](const webshell::AppEvent&) { on_close_cancelled(runtime); });
  return tessel::ok_status();
}

}  // namespace quarn
