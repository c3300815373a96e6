// The access checker: decides, in one place, whether a page may call a
// plugin command (by the calling window's label and the page's origin) and
// whether a path or an address lies inside that command's scopes. Anything
// no capability grants is refused.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/access_rules.h"
#include "tessel/result.h"

namespace webshell {

// The folders that the scope patterns name.
struct ScopeFolders {
  std::string home;        // $HOME
  std::string temp;        // $TEMP
  std::string app_config;  // $APPCONFIG
  std::string app_data;    // $APPDATA
};

class AccessChecker {
 public:
  AccessChecker(app::AccessRules rules, ScopeFolders folders);

  // Success, or the refusal text that names the command.
  tessel::Status check(std::string_view command, std::string_view window, std::string_view origin) const;

  // An application command: success unless a rule limits it to windows that
  // do not include this one.
  tessel::Status check_app_command(std::string_view command, std::string_view window) const;

  // A path passes when it is absolute and matches an entry of the command's
  // own scopes (from the capabilities that grant it to this caller) or, for
  // file-system commands, of the global file-system scope or of the files
  // granted at run time. ".." and symbolic links are resolved first.
  bool path_in_scope(std::string_view command, std::string_view window, std::string_view origin,
                     std::string_view path) const;

  // An address passes when it matches a URL pattern or validator of the
  // command's own scopes or, for opener commands, the global opener scope.
  bool url_in_scope(std::string_view command, std::string_view window, std::string_view origin,
                    std::string_view url) const;

  // Grants one file to the file-system commands (a file named at launch,
  // or one the user picked in a file dialog).
  void allow_file(std::string_view path) const;

  // The folders that the scope patterns name.
  const ScopeFolders& folders() const { return folders_; }

 private:
  std::vector<const app::Capability*> granting(std::string_view command, std::string_view window,
                                               std::string_view origin) const;
  std::string expand(std::string_view pattern) const;

  app::AccessRules rules_;
  ScopeFolders folders_;
  std::vector<std::set<std::string, std::less<>>> commands_;  // per capability
  mutable std::mutex files_lock_;
  mutable std::set<std::string, std::less<>> files_;
};

// The absolute form used for scope matching: "." and ".." resolved, and
// symbolic links of the part that exists; empty for a relative path.
std::string scope_path(std::string_view path);

}  // namespace webshell
