// Menu resources and the accelerator translation.
#include "menu_model.h"
#include "lower_case.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace webshell {
namespace {

// Keeps menus as a table of nodes whose children are lists of ids, and turns accelerator text into
// GTK's form. create stores a node and gives it a handle, append links nodes that already exist,
// and set_app_menu chooses the root to show. A node lives while a handle or the application menu
// reaches it; close and set_app_menu run collect to drop the rest. The setters change the stored
// data and do not call a renderer. set_accelerator tests its text with gtk_accelerator, which
// finds the key through gtk_key.
std::optional<std::string> gtk_key(std::string_view key) {
  static const std::map<std::string, std::string, std::less<>> named = {
      {"up", "Up"},           {"down", "Down"},           {"left", "Left"},          {"right", "Right"},
      {"arrowup", "Up"},      {"arrowdown", "Down"},      {"arrowleft", "Left"},     {"arrowright", "Right"},
      {"enter", "Return"},    {"return", "Return"},       {"escape", "Escape"},      {"esc", "Escape"},
      {"tab", "Tab"},         {"space", "space"},         {"backspace", "BackSpace"}, {"delete", "Delete"},
      {"del", "Delete"},      {"insert", "Insert"},       {"home", "Home"},          {"end", "End"},
      {"pageup", "Page_Up"},  {"pagedown", "Page_Down"},  {"plus", "plus"},          {"minus", "minus"},
      {"+", "plus"},          {"-", "minus"},             {"=", "equal"},            {",", "comma"},
      {".", "period"},        {"/", "slash"},             {";", "semicolon"},        {"'", "apostrophe"},
      {"[", "bracketleft"},   {"]", "bracketright"},      {"`", "grave"},            {"\\", "backslash"},
  };
  const std::string name = lower_case(key);
  if (auto it = named.find(name); it != named.end()) return it->second;
  // The name is already in lower case, so "S" gives "s"; an upper-case letter does not imply
  // Shift.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) return name;
  // The length limit leaves at most two digits, so stoi cannot overflow. "F12" gives 12 and
  // passes, "f25" is out of range, and a lone "f" has already been returned as a letter.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    const std::string digits = name.substr(1);
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      const int n = std::stoi(digits);
      if (n >= 1 && n <= 24) return "F" + digits;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<MenuKind> MenuModel::kind_named(std::string_view name) {
  if (name == "Menu") return MenuKind::menu;
  if (name == "Submenu") return MenuKind::submenu;
  if (name == "MenuItem") return MenuKind::item;
  if (name == "Check") return MenuKind::check;
  if (name == "Icon") return MenuKind::icon;
  if (name == "Predefined") return MenuKind::predefined;
  return std::nullopt;
}

bool MenuModel::is_predefined(std::string_view name) {
  for (std::string_view known : {"Separator", "Copy", "Cut", "Paste", "CloseWindow"})
    if (name == known) return true;
  // Names that show nothing are still predefined, so "Quit" is accepted here while an unknown name
  // is not.
  return shows_nothing(name);
}

bool MenuModel::shows_nothing(std::string_view predefined) {
  for (std::string_view other : {"SelectAll", "Undo", "Redo", "Minimize", "Maximize", "Fullscreen", "Hide",
                                 "HideOthers", "ShowAll", "Quit", "Services", "About"})
    if (predefined == other) return true;
  return false;
}

Rid MenuModel::create(MenuNode node) {
  // Ids count up from 1 and are not reused when a node is dropped, so short of the counter
  // wrapping, an old id finds nothing and not some other node.
  const Rid rid = next_++;
  nodes_.emplace(rid, std::move(node));
  handles_.insert(rid);
  return rid;
}

// The pointer survives the creation and removal of other nodes, since std::map does not move its
// entries, but it ends when collect drops this node.
const MenuNode* MenuModel::find(Rid rid) const {
  auto it = nodes_.find(rid);
  return it == nodes_.end() ? nullptr : &it->second;
}

tessel::Result<const MenuNode*> MenuModel::get(Rid rid) const {
  if (const MenuNode* node = find(rid)) return node;
  return tessel::fail("menu resource " + std::to_string(rid) + " does not exist");
}

// Searches the tree depth first and counts a node as containing itself. The recursion ends because
// append refuses links that would close a cycle.
bool MenuModel::contains(Rid ancestor, Rid node) const {
  if (ancestor == node) return true;
  const MenuNode* a = find(ancestor);
  if (a == nullptr) return false;
  for (Rid child : a->children)
    if (contains(child, node)) return true;
  return false;
}

tessel::Status MenuModel::append(Rid parent, const std::vector<Rid>& items) {
  auto it = nodes_.find(parent);
  if (it == nodes_.end()) return tessel::fail("append: menu resource " + std::to_string(parent) + " does not exist");
  if (it->second.kind != MenuKind::menu && it->second.kind != MenuKind::submenu)
    return tessel::fail("append: menu resource " + std::to_string(parent) + " is not a menu");
  // All items are checked before the insertion below, so a failure leaves the parent's children as
  // they were.
  for (Rid item : items) {
    const MenuNode* node = find(item);
    if (node == nullptr) return tessel::fail("append: menu resource " + std::to_string(item) + " does not exist");
    if (node->kind == MenuKind::menu) return tessel::fail("append: a menu cannot be an item of another menu");
    // If submenu 3 holds submenu 5, appending 3 to 5 is refused because contains(3, 5) is true;
    // appending 3 to itself fails the same way. A cycle would make contains recurse without end.
    if (contains(item, parent)) return tessel::fail("append: a submenu cannot contain itself");
  }
  it->second.children.insert(it->second.children.end(), items.begin(), items.end());
  return tessel::ok_status();
}

tessel::Status MenuModel::set_app_menu(Rid menu) {
  const MenuNode* node = find(menu);
  if (node == nullptr || node->kind != MenuKind::menu)
    return tessel::fail("set_as_app_menu: menu resource " + std::to_string(menu) + " is not a menu");
  // The former application menu loses its hold here, so collect drops those of its nodes that no
  // handle reaches.
  app_menu_ = menu;
  collect();
  return tessel::ok_status();
}

tessel::Status MenuModel::set_enabled(Rid rid, bool enabled) {
  auto it = nodes_.find(rid);
  if (it == nodes_.end()) return tessel::fail("set_enabled: menu resource " + std::to_string(rid) + " does not exist");
  it->second.enabled = enabled;
  return tessel::ok_status();
}

tessel::Status MenuModel::set_checked(Rid rid, bool checked) {
  auto it = nodes_.find(rid);
  if (it == nodes_.end() || it->second.kind != MenuKind::check)
    return tessel::fail("set_checked: menu resource " + std::to_string(rid) + " is not a check item");
  it->second.checked = checked;
  return tessel::ok_status();
}

tessel::Status MenuModel::set_text(Rid rid, std::string text) {
  auto it = nodes_.find(rid);
  if (it == nodes_.end()) return tessel::fail("set_text: menu resource " + std::to_string(rid) + " does not exist");
  it->second.text = std::move(text);
  return tessel::ok_status();
}

tessel::Status MenuModel::set_accelerator(Rid rid, std::string accelerator) {
  auto it = nodes_.find(rid);
  if (it == nodes_.end()) return tessel::fail("set_accelerator: menu resource " + std::to_string(rid) + " does not exist");
  // Empty text is accepted and removes the accelerator. Other text is translated only as a test
  // and stored as given, so whoever shows it must translate it again.
  if (!accelerator.empty() && !gtk_accelerator(accelerator))
    return tessel::fail("set_accelerator: " + accelerator + " is not an accelerator");
  it->second.accelerator = std::move(accelerator);
  return tessel::ok_status();
}

// Closing an id that has no handle changes nothing, so a second close does no harm.
void MenuModel::close(Rid rid) {
  handles_.erase(rid);
  collect();
}

bool MenuModel::shown(Rid rid) const { return app_menu_ && contains(*app_menu_, rid); }

// Drops every node that neither a page handle nor the application menu
// reaches any more.
void MenuModel::collect() {
  // Marks what can be reached, then removes the rest. If menu 1 holds submenu 2 and that holds
  // item 3, closing 2 and 3 keeps both while 1 has its handle; closing 1 as well drops all three,
  // unless 1 is the application menu.
  std::set<Rid> live;
  std::vector<Rid> todo(handles_.begin(), handles_.end());
  if (app_menu_) todo.push_back(*app_menu_);
  while (!todo.empty()) {
    const Rid rid = todo.back();
    todo.pop_back();
    // A node can be reached by more than one way, such as its own handle and a parent; insert
    // reports the repeat, and its children are queued once.
    if (!live.insert(rid).second) continue;
    if (const MenuNode* node = find(rid)) todo.insert(todo.end(), node->children.begin(), node->children.end());
  }
  std::erase_if(nodes_, [&live](const auto& entry) { return !live.count(entry.first); });
}

std::optional<std::string> gtk_accelerator(std::string_view accelerator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // "+" separates the parts; a "+" right after a separator is the key itself.
  for (std::size_t i = 0; i < accelerator.size(); ++i) {
    // In "Ctrl++" the plus at 4 ends "Ctrl" and moves start to 5. The plus at 5 is at start, so it
    // stays as the key, and the result is "<Control>plus".
    if (accelerator[i] == '+' && i > start) {
      parts.emplace_back(accelerator.substr(start, i - start));
      start = i + 1;
    }
  }
  // Empty text, or text that ends in a separator such as "Ctrl+", leaves no key.
  if (start >= accelerator.size()) return std::nullopt;
  parts.emplace_back(accelerator.substr(start));
  std::string modifiers;
  // The last part is the key and is left out here; the parts before it must all be known
  // modifiers, which keep the order they were given in.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string m = lower_case(parts[i]);
    if (m == "commandorcontrol" || m == "cmdorctrl" || m == "cmdorcontrol" || m == "commandorctrl" ||
        m == "control" || m == "ctrl")
      modifiers += "<Control>";
    else if (m == "shift")
      modifiers += "<Shift>";
    else if (m == "alt" || m == "option")
      modifiers += "<Alt>";
    else if (m == "super" || m == "meta" || m == "command" || m == "cmd")
      modifiers += "<Super>";
    else
      return std::nullopt;
  }
  auto key = gtk_key(parts.back());
  if (!key) return std::nullopt;
  return modifiers + *key;
}

}  // namespace webshell
