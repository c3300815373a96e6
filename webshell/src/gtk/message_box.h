// The message box of the dialog plugin: a modal GtkMessageDialog above a
// parent window that answers its caller exactly once, also when it goes
// without a response (its parent was destroyed, and it with it).
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "tessel/result.h"
#include "webshell/host_backends.h"

namespace webshell::gtk_dialogs {

// Shows the box and answers `done` with true for Ok, false for Cancel or a
// close, and an error when the box was destroyed before any answer. Answers
// the dialog widget, which lives until it is answered.
GtkWidget* show_message(GtkWindow* parent, const MessageOptions& options, std::function<void(tessel::Result<bool>)> done);

}  // namespace webshell::gtk_dialogs
