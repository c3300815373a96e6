// Access rules of the page's plugin calls as data: capabilities (window-label
// patterns, origins, granted commands), command scopes and global scopes.
#pragma once

#include <string>
#include <vector>

namespace app {

// A scope entry: a path glob or a URL pattern; a URL may instead carry a
// regular expression that the whole address must match.
struct ScopeEntry {
  std::string path;
  std::string url;
  std::string url_regex;
};

struct CommandScope {
  std::string command;  // "plugin:fs|write_file"
  std::vector<ScopeEntry> allow;
};

struct Capability {
  std::string name;
  std::vector<std::string> windows;         // label patterns, "*" matches any run of characters
  bool local_pages = true;                  // pages of the application's own scheme
  std::vector<std::string> remote_origins;  // further origins allowed, e.g. "http://localhost:1420"
  std::vector<std::string> commands;        // "plugin:<name>|<command>"
  std::vector<CommandScope> scopes;
};

// An application command (one of the shell's own, not a plugin's) that only
// some windows may call; commands without a rule are open to every window.
struct AppCommandRule {
  std::string command;               // "secret_get"
  std::vector<std::string> windows;  // label patterns as in Capability
};

struct AccessRules {
  std::vector<Capability> capabilities;
  std::vector<AppCommandRule> app_commands;
  std::vector<std::string> fs_scope;      // global file-system scope (folder variables unexpanded)
  std::vector<std::string> opener_scope;  // global opener scope
};

AccessRules access_rules();

}  // namespace app
