// The settings-folder move.
#include "quarn/settings_move.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace quarn {

void migrate_settings_folder(const std::string& settings_folder) {
  namespace fs = std::filesystem;
  if (settings_folder.empty()) return;
  const fs::path settings(settings_folder);
  // A path whose metadata cannot be read counts as missing; a file counts as present.
  std::error_code error;
  if (fs::exists(fs::status(settings, error))) return;
  const fs::path parent = settings.parent_path();
  if (parent.empty()) return;
  const fs::path previous = parent / std::string(kPreviousAppIdentifier);
  if (!fs::is_directory(previous, error)) return;
  fs::rename(previous, settings, error);
  if (error) {
    std::fprintf(stderr, "quarn: could not move settings from %s: %s\n", previous.c_str(), error.message().c_str());
    return;
  }
  std::fprintf(stderr, "quarn: moved settings from %s to %s\n", previous.c_str(), settings.c_str());
}

}  // namespace quarn
