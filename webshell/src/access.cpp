// Capability and scope checks of the pages' plugin calls.
#include "webshell/access.h"

#include <filesystem>
#include <regex>
#include <system_error>
#include <utility>

#include "scope_match.h"
#include "webshell/origin.h"

namespace webshell {
namespace {

// Decides whether a page's call may run and which paths and URLs it may touch. check and both
// scope tests start from granting, which picks the capabilities that list the command and accept
// the window and the origin. The scope tests then read those capabilities' own entries, and only
// for "fs" or "opener" plugin commands go on to the lists shared by the whole application. Paths
// are compared in the form scope_path gives them, including the files that allow_file adds under
// files_lock_. check_app_command stands apart: it reads its own rules and knows neither
// capabilities nor origins.
std::string_view plugin_of(std::string_view command) {
  constexpr std::string_view prefix = "plugin:";
  if (command.substr(0, prefix.size()) != prefix) return {};
  command.remove_prefix(prefix.size());
  return command.substr(0, command.find('|'));
}

// Origins are compared as exact strings, unlike windows, which are glob patterns. The
// application's own origin passes through local_pages, or if remote_origins happens to list it.
bool origin_allowed(const app::Capability& capability, std::string_view origin) {
  if (capability.local_pages && origin == kAppOrigin) return true;
  for (const std::string& remote : capability.remote_origins)
    if (remote == origin) return true;
  return false;
}

bool window_allowed(const app::Capability& capability, std::string_view window) {
  for (const std::string& pattern : capability.windows)
    if (text_glob_matches(pattern, window)) return true;
  return false;
}

}  // namespace

// Brings a path to the one spelling that scope tests compare: "/a/b/../c/" becomes "/a/c" when no
// links are involved. A relative path gives "", which callers treat as outside the scope.
// weakly_canonical resolves links in the part that exists, so a file still to be created has a
// result too.
std::string scope_path(std::string_view path) {
  std::filesystem::path p{std::string(path)};
  if (!p.is_absolute()) return "";
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(p.lexically_normal(), error);
  if (error) resolved = p.lexically_normal();
  std::string out = resolved.string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

AccessChecker::AccessChecker(app::AccessRules rules, ScopeFolders folders)
    : rules_(std::move(rules)), folders_(std::move(folders)) {
  // commands_[i] belongs to rules_.capabilities[i]; granting relies on the equal order and length.
  // The loop reads rules_ because the parameter has already been moved from.
  for (const app::Capability& capability : rules_.capabilities)
    commands_.emplace_back(capability.commands.begin(), capability.commands.end());
}

// One capability must meet all three conditions by itself: a window accepted by one and an origin
// accepted by another grant nothing. The pointers lead into rules_ and are good only while it
// stays unchanged.
std::vector<const app::Capability*> AccessChecker::granting(std::string_view command, std::string_view window,
                                                            std::string_view origin) const {
  std::vector<const app::Capability*> out;
  for (std::size_t i = 0; i < rules_.capabilities.size(); ++i) {
    const app::Capability& capability = rules_.capabilities[i];
    if (commands_[i].count(command) && window_allowed(capability, window) && origin_allowed(capability, origin))
      out.push_back(&capability);
  }
  return out;
}

tessel::Status AccessChecker::check(std::string_view command, std::string_view window,
                                    std::string_view origin) const {
  if (!granting(command, window, origin).empty()) return tessel::ok_status();
  return tessel::fail(std::string(command) + " not allowed for window \"" + std::string(window) + "\" and origin " +
                      (origin.empty() ? std::string("(none)") : std::string(origin)));
}

// The first rule that names the command decides, and later rules for it are not read. A command
// without a rule is open to every window, while a rule with an empty window list refuses them all.
tessel::Status AccessChecker::check_app_command(std::string_view command, std::string_view window) const {
  for (const app::AppCommandRule& rule : rules_.app_commands) {
    if (rule.command != command) continue;
    for (const std::string& pattern : rule.windows)
      if (text_glob_matches(pattern, window)) return tessel::ok_status();
    return tessel::fail("command " + std::string(command) + " not allowed for window \"" + std::string(window) + "\"");
  }
  return tessel::ok_status();
}

// Replaces a leading variable only when it is a whole path segment: with home "/home/u",
// "$HOME/docs" becomes "/home/u/docs", but "$HOMEPAGE/x" is returned unchanged.
std::string AccessChecker::expand(std::string_view pattern) const {
  const std::pair<std::string_view, const std::string*> variables[] = {
      {"$APPCONFIG", &folders_.app_config},
      {"$APPDATA", &folders_.app_data},
      {"$HOME", &folders_.home},
      {"$TEMP", &folders_.temp},
  };
  for (const auto& [name, folder] : variables) {
    if (pattern.substr(0, name.size()) != name) continue;
    std::string_view rest = pattern.substr(name.size());
    if (!rest.empty() && rest.front() != '/') continue;
    // Without this return, "$TEMP/x" with an unknown folder would become "/x", a pattern at the
    // file system's root. The empty result matches no path.
    if (folder->empty()) return "";
    // The folder is resolved like the paths it is compared with.
    return scope_path(*folder) + std::string(rest);
  }
  return std::string(pattern);
}

bool AccessChecker::path_in_scope(std::string_view command, std::string_view window, std::string_view origin,
                                  std::string_view path) const {
  const std::string resolved = scope_path(path);
  if (resolved.empty()) return false;
  // A granting capability is needed even for files added by allow_file; they widen the scope of a
  // permitted command, not the permission itself.
  const auto capabilities = granting(command, window, origin);
  if (capabilities.empty()) return false;
  auto matches = [&](std::string_view pattern) {
    const std::string expanded = expand(pattern);
    return !expanded.empty() && path_glob_matches(expanded, resolved);
  };
  for (const app::Capability* capability : capabilities)
    for (const app::CommandScope& scope : capability->scopes)
      if (scope.command == command)
        for (const app::ScopeEntry& entry : scope.allow)
          if (!entry.path.empty() && matches(entry.path)) return true;
  if (plugin_of(command) != "fs") return false;
  for (const std::string& pattern : rules_.fs_scope)
    if (matches(pattern)) return true;
  std::lock_guard guard(files_lock_);
  // Membership is exact, so an added folder does not bring in the files below it.
  return files_.count(resolved) > 0;
}

bool AccessChecker::url_in_scope(std::string_view command, std::string_view window, std::string_view origin,
                                 std::string_view url) const {
  const auto capabilities = granting(command, window, origin);
  if (capabilities.empty()) return false;
  for (const app::Capability* capability : capabilities) {
    for (const app::CommandScope& scope : capability->scopes) {
      if (scope.command != command) continue;
      for (const app::ScopeEntry& entry : scope.allow) {
        if (!entry.url.empty() && url_pattern_matches(entry.url, url)) return true;
        if (!entry.url_regex.empty() && std::regex_match(std::string(url), std::regex(entry.url_regex)))
          return true;
      }
    }
  }
  if (plugin_of(command) != "opener") return false;
  for (const std::string& pattern : rules_.opener_scope)
    if (text_glob_matches(pattern, url)) return true;
  return false;
}

// Stores the resolved form, the same one path_in_scope looks up, so another spelling of the path
// finds it too. Relative paths are ignored.
void AccessChecker::allow_file(std::string_view path) const {
  const std::string resolved = scope_path(path);
  if (resolved.empty()) return;
  std::lock_guard guard(files_lock_);
  files_.insert(resolved);
}

}  // namespace webshell
