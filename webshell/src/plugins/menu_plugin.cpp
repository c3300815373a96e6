// The menu plugin: pages build native menus from resources and set one as
// the application menu; the resources plugin releases resources. Clicks
// reach the application's menu-event hook, not the page directly.
#include <utility>

#include "builtin.h"
#include "webshell/args.h"

namespace webshell {
namespace {

// Turns the page's menu commands into changes of a MenuModel and tells the MenuRenderer about
// those that affect what is on show. A page makes nodes with new, links them through its items or
// through append, and puts a root on show with set_as_app_menu. The handlers that change an
// existing node read its rid here, change the model and call the renderer only after the model
// accepted the change. ResourcesPlugin closes nodes in the model it is given and has no renderer
// to tell.
tessel::Result<Rid> rid_argument(PluginCall& call, ArgReader& args) {
  std::int64_t rid = 0;
  if (!args.integer("rid", rid).ok()) return tessel::fail(args.error());
  // The range 1 to 4294967295 is checked before the cast, so a negative or oversized number is
  // refused instead of being altered by it.
  if (rid <= 0 || rid > 0xffffffffll) return tessel::fail(std::string(call.command) + ": invalid menu resource");
  return static_cast<Rid>(rid);
}

// One bad entry fails the whole list, so no caller ever appends half of it. An empty array is
// valid and gives an empty list.
tessel::Result<std::vector<Rid>> rid_list(const Json& items, std::string_view command) {
  if (!items.is_array()) return tessel::fail(std::string(command) + ": items must be an array of menu resources");
  std::vector<Rid> out;
  for (const Json& item : items) {
    // The type test must come first, because get throws on a value that is not a number. It also
    // refuses -1 and 1.0.
    if (!item.is_number_unsigned() || item.get<std::uint64_t>() == 0 || item.get<std::uint64_t>() > 0xffffffffull)
      return tessel::fail(std::string(command) + ": items must be an array of menu resources");
    out.push_back(item.get<Rid>());
  }
  return out;
}

tessel::Result<MenuIcon> icon_of(const Json& icon) {
  // Each key is looked for before it is read: operator[] on a const object requires the key to
  // exist.
  if (!icon.is_object() || !icon.contains("rgba") || !icon.contains("width") || !icon.contains("height") ||
      !icon["width"].is_number_unsigned() || !icon["height"].is_number_unsigned() || !icon["rgba"].is_array())
    return tessel::fail("new: an icon is {rgba, width, height}");
  MenuIcon out;
  out.width = icon["width"].get<int>();
  out.height = icon["height"].get<int>();
  const Json& rgba = icon["rgba"];
  // A 16 by 16 icon needs exactly 1024 entries. The sign tests come before the casts to size_t,
  // where a negative number would become a huge one.
  if (out.width <= 0 || out.height <= 0 || out.width > 1024 || out.height > 1024 ||
      rgba.size() != static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) * 4)
    return tessel::fail("new: the icon's rgba must hold width * height * 4 bytes");
  out.rgba.reserve(rgba.size());
  for (const Json& byte : rgba) {
    // Tested before narrowing to one byte, which would turn 256 into 0.
    if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255)
      return tessel::fail("new: the icon's rgba must hold byte values 0 to 255");
    out.rgba.push_back(byte.get<std::uint8_t>());
  }
  return out;
}

class MenuPlugin final : public TablePlugin {
 public:
  // The handlers capture this, so the plugin must stay at one address; menu_plugin builds it on
  // the heap.
  MenuPlugin(MenuModel& model, MenuRenderer& renderer) : model_(model), renderer_(renderer) {
    add("new", [this](PluginCall& call) { return create(call); });
    add("append", [this](PluginCall& call) { return append(call); });
    add("set_as_app_menu", [this](PluginCall& call) -> tessel::Result<Json> {
      ArgReader args(call.invoke);
      auto rid = rid_argument(call, args);
      if (!rid) return std::move(rid).take_error();
      if (auto set = model_.set_app_menu(*rid); !set) return std::move(set).take_error();
      // Called without asking shown(), unlike in the other handlers, since this command itself
      // changes which menu is on show.
      renderer_.menu_changed();
      return Json(nullptr);
    });
    add("set_enabled", [this](PluginCall& call) { return set_flag(call, "enabled"); });
    add("set_checked", [this](PluginCall& call) { return set_flag(call, "checked"); });
    add("set_text", [this](PluginCall& call) { return set_text(call, false); });
    add("set_accelerator", [this](PluginCall& call) { return set_text(call, true); });
    add("text", [this](PluginCall& call) { return read(call, [](const MenuNode& n) { return Json(n.text); }); });
    add("is_enabled", [this](PluginCall& call) { return read(call, [](const MenuNode& n) { return Json(n.enabled); }); });
    add("is_checked", [this](PluginCall& call) { return read(call, [](const MenuNode& n) { return Json(n.checked); }); });
    // Answers the children's rids, the same kind of list that append and new take as items.
    add("items", [this](PluginCall& call) { return read(call, [](const MenuNode& n) { return Json(n.children); }); });
  }
  std::string_view name() const override { return "menu"; }

 private:
  // Arguments are read and checked before the model is touched, so a request refused for its
  // arguments leaves no node behind. Only linking the children can fail afterwards, and that is
  // undone.
  tessel::Result<Json> create(PluginCall& call) {
    std::string kind_name;
    std::optional<std::string> id, text, accelerator, item;
    std::optional<bool> enabled, checked;
    std::optional<Json> icon, items;
    ArgReader args(call.invoke);
    args.text("kind", kind_name).optional_text("id", id).optional_text("text", text);
    args.optional_boolean("enabled", enabled).optional_boolean("checked", checked);
    args.optional_text("accelerator", accelerator).optional_value("icon", icon).optional_text("item", item);
    args.optional_value("items", items);
    if (!args.ok()) return tessel::fail(args.error());
    const auto kind = MenuModel::kind_named(kind_name);
    if (!kind) return tessel::fail("new: unknown menu kind " + kind_name);
    MenuNode node;
    node.kind = *kind;
    node.id = id.value_or("");
    node.text = text.value_or("");
    // An item is enabled unless the page says otherwise.
    node.enabled = enabled.value_or(true);
    // Only check items can start checked; for any other kind a checked argument is dropped without
    // an error.
    node.checked = *kind == MenuKind::check && checked.value_or(false);
    if (accelerator && !accelerator->empty()) {
      // The converted form serves only as a test here; the node keeps the text as the page wrote
      // it. An empty accelerator means none and skips the test.
      if (!gtk_accelerator(*accelerator)) return tessel::fail("new: " + *accelerator + " is not an accelerator");
      node.accelerator = *accelerator;
    }
    // For other kinds the icon is ignored without being decoded, so even a malformed one causes no
    // error.
    if (icon && (*kind == MenuKind::icon || *kind == MenuKind::submenu)) {
      auto decoded = icon_of(*icon);
      if (!decoded) return std::move(decoded).take_error();
      node.icon = std::move(*decoded);
    }
    if (*kind == MenuKind::predefined) {
      // A missing item and an unknown one fail alike; "(none)" stands in the message for the
      // missing name.
      if (!item || !MenuModel::is_predefined(*item))
        return tessel::fail("new: unknown predefined menu item " + item.value_or("(none)"));
      node.predefined = *item;
    }
    std::vector<Rid> children;
    if (items && (*kind == MenuKind::menu || *kind == MenuKind::submenu)) {
      auto list = rid_list(*items, "new");
      if (!list) return std::move(list).take_error();
      children = std::move(*list);
    }
    // The node must exist before its children can be linked, as append needs its rid.
    const Rid rid = model_.create(std::move(node));
    if (!children.empty()) {
      if (auto appended = model_.append(rid, children); !appended) {
        // The page never learns this rid when new fails and so could not close the node itself.
        model_.close(rid);
        return std::move(appended).take_error();
      }
    }
    return Json(rid);
  }

  tessel::Result<Json> append(PluginCall& call) {
    ArgReader args(call.invoke);
    auto rid = rid_argument(call, args);
    if (!rid) return std::move(rid).take_error();
    Json items;
    if (!args.value("items", items).ok()) return tessel::fail(args.error());
    auto list = rid_list(items, "append");
    if (!list) return std::move(list).take_error();
    if (auto appended = model_.append(*rid, *list); !appended) return std::move(appended).take_error();
    // A menu that is not on show needs no redraw; set_as_app_menu announces it when its turn
    // comes.
    if (model_.shown(*rid)) renderer_.menu_changed();
    return Json(nullptr);
  }

  // `key` is both the name of the argument to read and the choice of setter: "enabled" picks
  // set_enabled, anything else set_checked.
  tessel::Result<Json> set_flag(PluginCall& call, const char* key) {
    ArgReader args(call.invoke);
    auto rid = rid_argument(call, args);
    if (!rid) return std::move(rid).take_error();
    bool value = false;
    if (!args.boolean(key, value).ok()) return tessel::fail(args.error());
    auto set = std::string_view(key) == "enabled" ? model_.set_enabled(*rid, value) : model_.set_checked(*rid, value);
    if (!set) return std::move(set).take_error();
    // Reports the single item, where changes of text, accelerator or children report the whole
    // menu.
    if (model_.shown(*rid)) renderer_.item_changed(*rid);
    return Json(nullptr);
  }

  // Serves set_text and set_accelerator. The text argument is required, while the accelerator may
  // be left out and then reaches the model as an empty string.
  tessel::Result<Json> set_text(PluginCall& call, bool accelerator) {
    ArgReader args(call.invoke);
    auto rid = rid_argument(call, args);
    if (!rid) return std::move(rid).take_error();
    std::optional<std::string> value;
    if (accelerator) {
      if (!args.optional_text("accelerator", value).ok()) return tessel::fail(args.error());
    } else {
      std::string text;
      if (!args.text("text", text).ok()) return tessel::fail(args.error());
      value = std::move(text);
    }
    auto set = accelerator ? model_.set_accelerator(*rid, value.value_or(""))
                           : model_.set_text(*rid, value.value_or(""));
    if (!set) return std::move(set).take_error();
    if (model_.shown(*rid)) renderer_.menu_changed();
    return Json(nullptr);
  }

  // Shared by the commands that only look at a node: `answer` picks the field and builds the reply
  // from it, and the renderer is not involved.
  template <typename F>
  tessel::Result<Json> read(PluginCall& call, F answer) {
    ArgReader args(call.invoke);
    auto rid = rid_argument(call, args);
    if (!rid) return std::move(rid).take_error();
    auto node = model_.get(*rid);
    if (!node) return std::move(node).take_error();
    // The first star opens the result, the second follows the pointer to the node inside it.
    return answer(**node);
  }

  MenuModel& model_;
  MenuRenderer& renderer_;
};

class ResourcesPlugin final : public TablePlugin {
 public:
  // A closed resource that the application menu still holds stays shown.
  explicit ResourcesPlugin(MenuModel& model) {
    // Captures the model itself by reference, not the constructor's parameter, so the handler
    // stays valid after the constructor returns for as long as the model lives.
    add("close", [&model](PluginCall& call) -> tessel::Result<Json> {
      ArgReader args(call.invoke);
      auto rid = rid_argument(call, args);
      if (!rid) return std::move(rid).take_error();
      model.close(*rid);
      return Json(nullptr);
    });
  }
  std::string_view name() const override { return "resources"; }
};

}  // namespace

// The plugin keeps both references and owns neither object, so the model and the renderer must
// outlive it.
std::unique_ptr<Plugin> menu_plugin(MenuModel& model, MenuRenderer& renderer) {
  return std::make_unique<MenuPlugin>(model, renderer);
}

// Takes the same model as menu_plugin, since a rid has meaning only in the model that gave it out.
std::unique_ptr<Plugin> resources_plugin(MenuModel& model) {
  return std::make_unique<ResourcesPlugin>(model);
}

}  // namespace webshell
