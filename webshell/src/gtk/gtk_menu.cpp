// GMenu rendering of the application menu.
#include "gtk_menu.h"

#include <utility>

namespace webshell {
namespace {

// Renders the menu model as a GMenu whose items refer to actions on the GtkApplication. attach has
// to come first, as it installs the bar and the predefined actions; until then change notices are
// ignored. menu_changed refills the bar and drops actions that are no longer shown, while
// item_changed refreshes a single action. A click comes back through the action, which carries the
// item's rid under this key, and the node is looked up afresh in the model. The signals hold a
// plain pointer to the renderer, so it must outlive those actions.
constexpr const char* kRidKey = "quarn-menu-rid";

// Ties the model's name for a standard item to its action and to the label used when the node has
// no text of its own.
struct Predefined {
  const char* name;
  const char* action;
  const char* text;
};
constexpr Predefined kPredefined[] = {
    {"Copy", "menu-copy", "Copy"},
    {"Cut", "menu-cut", "Cut"},
    {"Paste", "menu-paste", "Paste"},
    {"CloseWindow", "menu-close-window", "Close Window"},
};

const Predefined* predefined(const std::string& name) {
  for (const Predefined& p : kPredefined)
    if (name == p.name) return &p;
  return nullptr;
}

// g_bytes_new copies the pixels and the texture keeps its own reference to them, so the MenuIcon
// may change afterwards. Rows are packed at 4 bytes a pixel, 64 bytes for a width of 16. The
// caller owns the returned icon.
GIcon* icon_of(const MenuIcon& icon) {
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  GdkTexture* texture = gdk_memory_texture_new(icon.width, icon.height, GDK_MEMORY_R8G8B8A8, bytes,
                                               static_cast<gsize>(icon.width) * 4);
  g_bytes_unref(bytes);
  return G_ICON(texture);
}

}  // namespace

GtkMenuRenderer::GtkMenuRenderer(MenuModel& model, ClickHandler on_click, PredefinedHandler on_predefined)
    : model_(model), on_click_(std::move(on_click)), on_predefined_(std::move(on_predefined)) {}

GtkMenuRenderer::~GtkMenuRenderer() = default;

std::string GtkMenuRenderer::action_name(Rid rid) { return "menu-item-" + std::to_string(rid); }

void GtkMenuRenderer::attach(GtkApplication* application) {
  application_ = application;
  // A window takes the application's menu bar model once, when it is first shown: the bar is one
  // model from the start, refilled in place on every change, so that windows see the changes.
  GMenu* bar = g_menu_new();
  gtk_application_set_menubar(application_, G_MENU_MODEL(bar));
  g_object_unref(bar);
  add_predefined_actions();
}

void GtkMenuRenderer::add_predefined_actions() {
  for (const Predefined& p : kPredefined) {
    GSimpleAction* action = g_simple_action_new(p.action, nullptr);
    // The action owns this copy of the name and frees it when it is destroyed.
    g_object_set_data_full(G_OBJECT(action), "quarn-predefined", g_strdup(p.name), g_free);
    g_signal_connect(action, "activate", G_CALLBACK(on_predefined_activated), this);
    g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
    g_object_unref(action);
  }
}

// Creates the item's action or brings the existing one up to date. The action is found by a name
// made from the rid, so a refilled menu reuses it and its signal is connected only once.
void GtkMenuRenderer::ensure_action(Rid rid, const MenuNode& node) {
  const std::string name = action_name(rid);
  GAction* existing = g_action_map_lookup_action(G_ACTION_MAP(application_), name.c_str());
  GSimpleAction* action = existing != nullptr ? G_SIMPLE_ACTION(existing) : nullptr;
  if (action == nullptr) {
    action = node.kind == MenuKind::check
                 ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(node.checked))
                 : g_simple_action_new(name.c_str(), nullptr);
    g_object_set_data(G_OBJECT(action), kRidKey, GUINT_TO_POINTER(rid));
    g_signal_connect(action, "activate", G_CALLBACK(on_item_activated), this);
    g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
    g_object_unref(action);
  } else if (node.kind == MenuKind::check) {
    g_simple_action_set_state(action, g_variant_new_boolean(node.checked));
  }
  g_simple_action_set_enabled(action, node.enabled);
  const std::string detailed = "app." + name;
  const auto accel = node.accelerator.empty() ? std::nullopt : gtk_accelerator(node.accelerator);
  // Without a usable accelerator the list is just the closing null, which clears any shortcut set
  // earlier.
  const char* accels[] = {accel ? accel->c_str() : nullptr, nullptr};
  gtk_application_set_accels_for_action(application_, detailed.c_str(), accels);
}

// Returns a new reference that the caller must release, or null for an unknown predefined name.
// The rids of the ordinary items, nested ones included, are gathered in actions so that
// menu_changed can tell which are still in use.
GMenuItem* GtkMenuRenderer::item_for(Rid rid, const MenuNode& node, std::set<Rid>& actions) {
  if (node.kind == MenuKind::submenu) {
    GMenu* submenu = g_menu_new();
    fill(submenu, node, actions);
    GMenuItem* item = g_menu_item_new_submenu(node.text.c_str(), G_MENU_MODEL(submenu));
    g_object_unref(submenu);
    return item;
  }
  if (node.kind == MenuKind::predefined) {
    const Predefined* p = predefined(node.predefined);
    if (p == nullptr) return nullptr;
    const std::string detailed = std::string("app.") + p->action;
    return g_menu_item_new(node.text.empty() ? p->text : node.text.c_str(), detailed.c_str());
  }
  ensure_action(rid, node);
  actions.insert(rid);
  const std::string detailed = "app." + action_name(rid);
  GMenuItem* item = g_menu_item_new(node.text.c_str(), detailed.c_str());
  if (node.icon) {
    GIcon* icon = icon_of(*node.icon);
    g_menu_item_set_icon(item, icon);
    g_object_unref(icon);
  }
  return item;
}

// A menu's items in sections: every separator starts a new section, which
// GTK draws as a separating line.
void GtkMenuRenderer::fill(GMenu* menu, const MenuNode& node, std::set<Rid>& actions) {
  GMenu* section = g_menu_new();
  auto close_section = [&] {
    // Empty sections are left out, so separators at the start, at the end or in a row add nothing:
    // Separator, A, Separator, Separator, B gives the two sections A and B.
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    section = g_menu_new();
  };
  for (Rid child : node.children) {
    const MenuNode* item = model_.find(child);
    if (item == nullptr) continue;
    if (item->kind == MenuKind::predefined && item->predefined == "Separator") {
      close_section();
      continue;
    }
    if (item->kind == MenuKind::predefined && MenuModel::shows_nothing(item->predefined)) continue;
    if (GMenuItem* entry = item_for(child, *item, actions)) {
      g_menu_append_item(section, entry);
      g_object_unref(entry);
    }
  }
  close_section();
  // close_section leaves a fresh section behind even after the last item, and this releases it.
  g_object_unref(section);
}

void GtkMenuRenderer::menu_changed() {
  if (application_ == nullptr) return;
  std::set<Rid> actions;
  // This is the model that attach installed. It is emptied and refilled, not replaced, because the
  // windows already hold it.
  GMenu* bar = G_MENU(gtk_application_get_menubar(application_));
  g_menu_remove_all(bar);
  if (auto root = model_.app_menu()) {
    if (const MenuNode* node = model_.find(*root)) fill(bar, *node, actions);
  }
  // If rids 1, 2 and 3 were shown and now 2 and 4 are, 1 and 3 lose their shortcut and action
  // here; fill has already updated 2 and created 4. Shortcuts are kept apart from the actions, so
  // both have to be removed.
  for (Rid old : actions_) {
    if (actions.count(old)) continue;
    const std::string name = action_name(old);
    const std::string detailed = "app." + name;
    const char* none[] = {nullptr};
    gtk_application_set_accels_for_action(application_, detailed.c_str(), none);
    g_action_map_remove_action(G_ACTION_MAP(application_), name.c_str());
  }
  actions_ = std::move(actions);
}

// Refreshes only what the action holds: enabled state, check mark and shortcut. Label and icon sit
// in the menu item and need menu_changed. Items not shown are skipped, since an action made for
// one would be missing from actions_ and not be cleaned up.
void GtkMenuRenderer::item_changed(Rid rid) {
  if (application_ == nullptr || !actions_.count(rid)) return;
  if (const MenuNode* node = model_.find(rid)) ensure_action(rid, *node);
}

void GtkMenuRenderer::on_item_activated(GSimpleAction* action, GVariant*, gpointer data) {
  auto* self = static_cast<GtkMenuRenderer*>(data);
  const Rid rid = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(action), kRidKey));
  const MenuNode* node = self->model_.find(rid);
  if (node == nullptr || !node->enabled) return;
  // A check item flips its own state before the click is reported.
  if (node->kind == MenuKind::check) {
    const bool checked = !node->checked;
    // The visible state follows only when the model accepted the change, which keeps the two
    // alike.
    if (self->model_.set_checked(rid, checked)) g_simple_action_set_state(action, g_variant_new_boolean(checked));
  }
  // The id is copied because the handler may change the model and with it the node.
  const std::string id = node->id;
  self->on_click_(id);
}

void GtkMenuRenderer::on_predefined_activated(GSimpleAction* action, GVariant*, gpointer data) {
  auto* self = static_cast<GtkMenuRenderer*>(data);
  const char* name = static_cast<const char*>(g_object_get_data(G_OBJECT(action), "quarn-predefined"));
  if (name != nullptr) self->on_predefined_(name);
}

}  // namespace webshell
