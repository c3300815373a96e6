// Handing jobs to the GLib main loop from any thread.
#pragma once

#include <functional>

namespace webshell {

// Runs the job once on the main loop in a later turn.
void post_to_main(std::function<void()> job);

}  // namespace webshell
