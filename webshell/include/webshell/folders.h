// The user's folders as the path plugin and the access scopes name them, on
// Linux from the XDG base directories.
#pragma once

#include <string>
#include <string_view>

#include "webshell/access.h"

namespace webshell {

struct Folders {
  std::string home;
  std::string temp;
  std::string config;     // the user's configuration folder
  std::string data;       // the user's data folder
  std::string cache;
  std::string documents;
  std::string app_config;  // config + the application identifier
  std::string app_data;    // data + the application identifier
  std::string app_cache;
};

// The folders of the current user, for the application identifier.
Folders user_folders(std::string_view identifier);

ScopeFolders scope_folders(const Folders& folders);

}  // namespace webshell
