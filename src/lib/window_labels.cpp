// The application-window rule for labels.
#include "quarn/window_labels.h"

namespace quarn {

bool is_app_window_label(std::string_view label) {
  return label == "main" || label.starts_with("tab-") || label.starts_with("win-");
}

}  // namespace quarn
