// The access rules of the page's plugin calls: which windows and origins may
// call which plugin commands, and on which paths and addresses.
#include "app/access_rules.h"

#include <initializer_list>
#include <string_view>

#include "app/context.h"

namespace app {
namespace {

// Assembles the access rules as plain data; no call is checked here. access_rules starts both
// capabilities from separate copies of shared_commands, widens each copy through add, and hangs
// the result of all_windows_scopes on the second capability alone. Grants and command scopes are
// tied together by nothing but the spelled command string, which add builds as, for example,
// "plugin:fs|mkdir" from "fs" and "mkdir". A command renamed in one list therefore has to be
// renamed in the other as well.
void add(std::vector<std::string>& out, std::string_view plugin, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) out.push_back("plugin:" + std::string(plugin) + "|" + std::string(name));
}

// Commands granted to both capabilities.
std::vector<std::string> shared_commands() {
  // Each call returns a fresh vector, so what one capability appends later does not show up in the
  // other.
  std::vector<std::string> c;
  add(c, "app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
                 "supports_multiple_windows", "version", "framework_version"});
  add(c, "clipboard-manager", {"read_text", "write_text"});
  add(c, "dialog", {"message", "open", "save"});
  add(c, "event", {"emit", "emit_to", "listen", "unlisten"});
  // Of these, mkdir also has an entry in all_windows_scopes, which ties it to the temporary folder
  // there.
  add(c, "fs", {"exists", "fstat", "lstat", "mkdir", "open", "read", "read_dir", "read_file", "read_text_file",
                "read_text_file_lines", "read_text_file_lines_next", "scope-app-index", "scope-app-recursive", "seek",
                "stat", "unwatch", "watch"});
  // The same five names are spelled again in all_windows_scopes; a name added only here would get
  // no address list.
  add(c, "http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"});
  add(c, "image", {"from_bytes", "from_path", "new", "rgba", "size"});
  add(c, "menu", {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new", "popup",
                  "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu", "set_as_help_menu_for_nsapp",
                  "set_as_window_menu", "set_as_windows_menu_for_nsapp", "set_checked", "set_enabled", "set_icon",
                  "set_text", "text"});
  // Only open_path is shared; open_url and reveal_item_in_dir are added to the main-tabs
  // capability alone.
  add(c, "opener", {"open_path"});
  add(c, "path", {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
                  "resolve_directory"});
  add(c, "resources", {"close"});
  add(c, "shell", {"open"});
  add(c, "tray", {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
                  "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
                  "set_visible"});
  add(c, "webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"});
  add(c, "window", {"activity_name", "available_monitors", "current_monitor", "cursor_position", "get_all_windows",
                    "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
                    "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized",
                    "is_minimizable", "is_minimized", "is_resizable", "is_visible", "monitor_from_point",
                    "outer_position", "outer_size", "primary_monitor", "scale_factor", "scene_identifier", "theme",
                    "title"});
  return c;
}

// The maker's service and its subdomains, and the local development
// services: port 8080, and port 9090 where "--local-server" points.
std::vector<std::string> url_patterns() {
  const std::string domain(kMakerDomain);
  return {"https://*." + domain + "/*", "https://" + domain + "/*", "http://localhost:8080/*",
          "http://localhost:9090/*"};
}

// Builds one scope per command, since CommandScope holds a single command name; commands with
// equal limits repeat the same entry. Each ScopeEntry fills one of its three fields and leaves the
// other two empty.
std::vector<CommandScope> all_windows_scopes() {
  std::vector<CommandScope> scopes;
  // These are the file commands that change something: the nine granted to the all-windows
  // capability alone, plus the shared mkdir.
  for (std::string_view name : {"copy_file", "create", "ftruncate", "mkdir", "remove", "rename", "truncate", "write",
                                "write_file", "write_text_file"}) {
    scopes.push_back({"plugin:fs|" + std::string(name), {ScopeEntry{"$TEMP/**", "", ""}}});
  }
  scopes.push_back({"plugin:opener|open_path", {ScopeEntry{"$TEMP/*.html", "", ""}}});
  std::string domain_regex;
  for (char ch : kMakerDomain) {
    if (ch == '.') domain_regex += '\\';
    domain_regex += ch;
  }
  scopes.push_back({"plugin:shell|open", {ScopeEntry{"", "", "^https://" + domain_regex + "/.*$"}}});
  for (std::string_view name : {"fetch", "fetch_cancel", "fetch_send", "fetch_read_body", "fetch_cancel_body"}) {
    CommandScope scope{"plugin:http|" + std::string(name), {}};
    for (const std::string& url : url_patterns()) scope.allow.push_back(ScopeEntry{"", url, ""});
    scopes.push_back(std::move(scope));
  }
  return scopes;
}

}  // namespace

AccessRules access_rules() {
  // The braces fill the fields by position: name, windows, local pages, remote origins, commands,
  // scopes. Reordering the struct would need the same change here.
  Capability main_tabs{"main_tabs_capability", {"main", "tab-*"}, true, {}, shared_commands(), {}};
  add(main_tabs.commands, "opener", {"open_url", "reveal_item_in_dir"});
  add(main_tabs.commands, "os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"});

  // "main" and "tab-*" appear here too, so those windows match both capabilities, while "preview"
  // and "win-*" match only this one.
  Capability all_windows{"all_windows_capability",
                         {"main", "preview", "tab-*", "win-*"},
                         true,
                         {"http://localhost:1420", "http://127.0.0.1:1420"},
                         shared_commands(),
                         all_windows_scopes()};
  add(all_windows.commands, "clipboard-manager", {"read_image", "read_html", "read_svg", "write_html", "write_image"});
  add(all_windows.commands, "fs", {"copy_file", "create", "ftruncate", "remove", "rename", "truncate", "write",
                                   "write_file", "write_text_file"});
  add(all_windows.commands, "webview", {"create_webview_window", "print"});
  add(all_windows.commands, "window", {"close", "destroy", "set_focus", "set_title", "show", "unminimize"});

  AccessRules rules;
  // The order counts: the tests read the all-windows capability at index 1.
  rules.capabilities = {std::move(main_tabs), std::move(all_windows)};
  // The desktop's secret store holds the web-service sign-in: only the plan
  // windows may read or change it, not the preview or help windows.
  for (std::string_view command : {"secret_get", "secret_set", "secret_delete"})
    rules.app_commands.push_back({std::string(command), {"main", "tab-*"}});
  rules.fs_scope = {"$HOME", "$HOME/**", "$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$TEMP", "$TEMP/*",
                    "$TEMP/**"};
  rules.opener_scope = {"mailto:*", "tel:*", "http://*", "https://*"};
  return rules;
}

}  // namespace app
