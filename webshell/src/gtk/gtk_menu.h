// Shows the application menu of the menu model as a GMenu menu bar with one
// application action per item ("app.menu-item-<rid>"), so that items are
// enabled, checked and given accelerators one by one and can be activated
// from outside the process as well (org.gtk.Actions on the session bus).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <set>
#include <string>

#include "../menu_model.h"

namespace webshell {

class GtkMenuRenderer final : public MenuRenderer {
 public:
  using ClickHandler = std::function<void(const std::string& id)>;
  using PredefinedHandler = std::function<void(const std::string& predefined)>;

  GtkMenuRenderer(MenuModel& model, ClickHandler on_click, PredefinedHandler on_predefined);
  ~GtkMenuRenderer() override;
  GtkMenuRenderer(const GtkMenuRenderer&) = delete;
  GtkMenuRenderer& operator=(const GtkMenuRenderer&) = delete;

  // The application that shows the menu; set once it exists.
  void attach(GtkApplication* application);

  void menu_changed() override;
  void item_changed(Rid rid) override;

  // The action name of an item ("menu-item-7").
  static std::string action_name(Rid rid);

 private:
  static void on_item_activated(GSimpleAction* action, GVariant* parameter, gpointer self);
  static void on_predefined_activated(GSimpleAction* action, GVariant* parameter, gpointer self);

  void fill(GMenu* menu, const MenuNode& node, std::set<Rid>& actions);
  GMenuItem* item_for(Rid rid, const MenuNode& node, std::set<Rid>& actions);
  void ensure_action(Rid rid, const MenuNode& node);
  void add_predefined_actions();

  MenuModel& model_;
  ClickHandler on_click_;
  PredefinedHandler on_predefined_;
  GtkApplication* application_ = nullptr;
  std::set<Rid> actions_;
};

}  // namespace webshell
