// The command bodies of the program's own modules, put together for the
// dispatcher.
#pragma once

#include "quarn/commands.h"

namespace quarn {

CommandBodies default_command_bodies();

}  // namespace quarn
