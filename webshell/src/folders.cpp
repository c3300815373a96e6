// The XDG folders of the current user.
#include "webshell/folders.h"

#include <glib.h>

namespace webshell {
namespace {

// Collects the user's folders from GLib and derives the application's own by appending its
// identifier. A folder that is not known stays an empty string through join, never turning into
// "/" plus a name, and AccessChecker::expand relies on that to match nothing. The base folders
// must be filled in before those derived from them.
std::string join(const char* base, std::string_view name) {
  std::string out = base != nullptr ? base : "";
  if (out.empty()) return out;
  if (out.back() != '/') out += '/';
  return out + std::string(name);
}

std::string text(const char* value) { return value != nullptr ? value : ""; }

}  // namespace

Folders user_folders(std::string_view identifier) {
  Folders f;
  f.home = text(g_get_home_dir());
  f.temp = text(g_get_tmp_dir());
  f.config = text(g_get_user_config_dir());
  f.data = text(g_get_user_data_dir());
  f.cache = text(g_get_user_cache_dir());
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  // GLib returns null when the desktop has no documents folder set, hence the guess below the home
  // folder.
  f.documents = documents != nullptr ? documents : join(f.home.c_str(), "Documents");
  f.app_config = join(f.config.c_str(), identifier);
  f.app_data = join(f.data.c_str(), identifier);
  f.app_cache = join(f.cache.c_str(), identifier);
  return f;
}

ScopeFolders scope_folders(const Folders& folders) {
  return ScopeFolders{folders.home, folders.temp, folders.app_config, folders.app_data};
}

}  // namespace webshell
