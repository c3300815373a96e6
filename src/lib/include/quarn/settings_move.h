// The one-time move of the settings folder from the previous product
// line's identifier to this one's.
#pragma once

#include <string>
#include <string_view>

namespace quarn {

// The application identifier of the previous product line; its folder
// beside the settings folder is what the move takes over.
inline constexpr std::string_view kPreviousAppIdentifier = "app.quarn.plan";

// Renames the previous identifier's folder to `settings_folder` while the
// settings folder is missing and the previous folder is a directory; says
// on standard error what it moved or why it could not. Does nothing for an
// empty path (the platform has no such folder).
void migrate_settings_folder(const std::string& settings_folder);

}  // namespace quarn
