// The native menus that pages build, as data: menus, submenus, plain,
// check, icon and predefined items, each a resource with its own id, and
// the menu set as the application menu. A renderer shows the application
// menu; the model tells it what changed.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tessel/result.h"

namespace webshell {

using Rid = std::uint32_t;

enum class MenuKind { menu, submenu, item, check, icon, predefined };

struct MenuIcon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

struct MenuNode {
  MenuKind kind = MenuKind::item;
  std::string id;  // reported on a click
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::string accelerator;  // as the page gave it, "CommandOrControl+Shift+S"
  std::optional<MenuIcon> icon;
  std::string predefined;  // "Separator", "Copy", "Cut", "Paste", "CloseWindow", ...
  std::vector<Rid> children;
};

class MenuRenderer {
 public:
  virtual ~MenuRenderer() = default;
  // The application menu's structure, texts or accelerators changed.
  virtual void menu_changed() = 0;
  // An item's enabled or checked state changed.
  virtual void item_changed(Rid rid) = 0;
};

class MenuModel {
 public:
  // The page's kind names: "Menu", "Submenu", "MenuItem", "Check", "Icon",
  // "Predefined".
  static std::optional<MenuKind> kind_named(std::string_view name);
  // Predefined items: "Separator", "Copy", "Cut", "Paste" and "CloseWindow"
  // are shown; the others that the page may name (the macOS application
  // menu's items among them) are accepted and show nothing.
  static bool is_predefined(std::string_view name);
  static bool shows_nothing(std::string_view predefined);

  Rid create(MenuNode node);
  tessel::Status append(Rid parent, const std::vector<Rid>& items);
  tessel::Status set_app_menu(Rid menu);
  tessel::Status set_enabled(Rid rid, bool enabled);
  tessel::Status set_checked(Rid rid, bool checked);
  tessel::Status set_text(Rid rid, std::string text);
  tessel::Status set_accelerator(Rid rid, std::string accelerator);
  // Releases the page's handle; the node lives on while a menu in use
  // holds it.
  void close(Rid rid);

  const MenuNode* find(Rid rid) const;
  tessel::Result<const MenuNode*> get(Rid rid) const;
  std::optional<Rid> app_menu() const { return app_menu_; }
  // Whether the node is part of the application menu's tree.
  bool shown(Rid rid) const;

 private:
  bool contains(Rid ancestor, Rid node) const;
  void collect();

  Rid next_ = 1;
  std::map<Rid, MenuNode> nodes_;
  std::set<Rid> handles_;
  std::optional<Rid> app_menu_;
};

// The GTK accelerator for the page's form ("CommandOrControl+Shift+S" ->
// "<Control><Shift>s"); nothing when the text is not an accelerator.
std::optional<std::string> gtk_accelerator(std::string_view accelerator);

}  // namespace webshell
