// Native menus as data: resources, the application menu, what the renderer
// is told, and the accelerator form GTK understands.
#include <gtest/gtest.h>

#include <vector>

#include "call_support.h"
#include "fake_runtime.h"
#include "menu_model.h"
#include "plugins/builtin.h"

namespace webshell {
namespace {

using testing::TestCall;

// The tests send menu commands as a page would and then look at three places: the reply, the
// model, and this renderer, which counts rebuilds and records single-item updates. Menu parts are
// named by the resource ids that "new" returns, so each test creates its parts first and passes
// the ids on. The accelerator test needs none of this and calls the conversion function directly.
struct RecordingRenderer final : MenuRenderer {
  void menu_changed() override { ++menus; }
  void item_changed(Rid rid) override { items.push_back(rid); }
  int menus = 0;
  std::vector<Rid> items;
};

class Menus : public ::testing::Test {
 protected:
  // Returns the rejection text if there is one, else the JSON reply, else null. A caller that
  // expects a refusal passes expect_ok as false and checks the text itself.
  Json call(const std::string& command, Json body, bool expect_ok = true) {
    // Closing a handle belongs to the resources plugin, which works on the same model as the menu
    // plugin.
    Plugin& plugin = command.starts_with("close") ? *resources : *menu;
    TestCall c("plugin:menu|" + command, std::move(body));
    EXPECT_TRUE(testing::call_plugin(plugin, runtime, access, command, c)) << command;
    if (expect_ok) {
      EXPECT_FALSE(c.sink->rejection) << command << ": " << c.sink->rejection.value_or("");
    }
    return c.sink->rejection ? Json(*c.sink->rejection) : c.sink->json.value_or(Json());
  }

  // The model and the renderer come before the plugins built from them: members are created in
  // this order and destroyed in reverse.
  MenuModel model;
  RecordingRenderer renderer;
  std::unique_ptr<Plugin> menu = menu_plugin(model, renderer);
  std::unique_ptr<Plugin> resources = resources_plugin(model);
  testing::FakeRuntime runtime;
  AccessChecker access{app::access_rules(), ScopeFolders{}};
};

TEST_F(Menus, APageBuildsTheApplicationMenuAndKeepsItsItemsInStep) {
  const Json open = call("new", {{"kind", "MenuItem"}, {"id", "file-open"}, {"text", "Open"},
                                 {"accelerator", "CommandOrControl+O"}});
  const Json grid = call("new", {{"kind", "Check"}, {"id", "view-grid"}, {"text", "Grid"}, {"checked", true}});
  const Json sep = call("new", {{"kind", "Predefined"}, {"item", "Separator"}});
  const Json file = call("new", {{"kind", "Submenu"}, {"id", "file"}, {"text", "File"}, {"items", {open, sep, grid}}});
  const Json bar = call("new", {{"kind", "Menu"}});
  call("append", {{"rid", bar}, {"items", {file}}});
  EXPECT_EQ(renderer.menus, 0) << "nothing is shown before the menu becomes the application menu";
  call("set_as_app_menu", {{"rid", bar}});
  EXPECT_EQ(renderer.menus, 1);
  EXPECT_EQ(model.app_menu(), bar.get<Rid>());

  call("set_enabled", {{"rid", open}, {"enabled", false}});
  call("set_checked", {{"rid", grid}, {"checked", false}});
  // Enabling and checking a shown item reach the renderer as single-item updates, in the order of
  // the calls, and do not raise the menu count.
  EXPECT_EQ(renderer.items, (std::vector<Rid>{open.get<Rid>(), grid.get<Rid>()}));
  EXPECT_EQ(call("is_enabled", {{"rid", open}}), false);
  EXPECT_EQ(call("is_checked", {{"rid", grid}}), false);
  call("set_accelerator", {{"rid", open}, {"accelerator", nullptr}});
  call("set_text", {{"rid", file}, {"text", "Datei"}});
  // One rebuild came from set_as_app_menu, one from the accelerator and one from the text, which
  // makes 3.
  EXPECT_EQ(renderer.menus, 3);
  EXPECT_EQ(call("text", {{"rid", file}}), "Datei");
  EXPECT_EQ(call("items", {{"rid", file}}), Json({open, sep, grid}));

  // A closed handle of a shown item keeps the item; a new menu replaces the
  // old one, whose closed parts then go.
  call("close", {{"rid", open}});
  // The page has let go of the item, but it is still reachable from the application menu through
  // the File submenu.
  ASSERT_NE(model.find(open.get<Rid>()), nullptr);
  call("close", {{"rid", bar}});
  call("close", {{"rid", file}});
  const Json other = call("new", {{"kind", "Menu"}});
  call("set_as_app_menu", {{"rid", other}});
  // Replacing the application menu released the old bar, and with it the submenu and the item,
  // whose handles were closed before. The grid item was in the same submenu, but its handle was
  // never closed.
  EXPECT_EQ(model.find(open.get<Rid>()), nullptr);
  EXPECT_EQ(model.find(file.get<Rid>()), nullptr);
  EXPECT_NE(model.find(grid.get<Rid>()), nullptr) << "its page still holds it";
}

TEST_F(Menus, BadRequestsAreRefusedWithTheirText) {
  const Json item = call("new", {{"kind", "MenuItem"}, {"id", "a"}, {"text", "A"}});
  const Json bar = call("new", {{"kind", "Menu"}});
  const Json sub = call("new", {{"kind", "Submenu"}, {"text", "S"}});
  // Some cases differ from a valid request in one detail: a 1 by 1 icon needs four bytes and gets
  // three, or has the byte value 300; a submenu is appended to a plain item or to itself; a whole
  // menu is appended to a submenu; a check mark is set on an item that has none.
  const std::pair<std::string, Json> cases[] = {
      {"new", {{"kind", "Toolbar"}}},
      {"new", {{"kind", "Predefined"}, {"item", "Print"}}},
      {"new", {{"kind", "MenuItem"}, {"accelerator", "Hyper+X"}}},
      {"new", {{"kind", "Icon"}, {"icon", {{"rgba", {1, 2, 3}}, {"width", 1}, {"height", 1}}}}},
      {"new", {{"kind", "Icon"}, {"icon", {{"rgba", {1, 2, 3, 300}}, {"width", 1}, {"height", 1}}}}},
      {"new", {{"kind", "Menu"}, {"items", {999}}}},
      {"append", {{"rid", item}, {"items", {sub}}}},
      {"append", {{"rid", sub}, {"items", {bar}}}},
      {"append", {{"rid", sub}, {"items", {sub}}}},
      {"append", {{"rid", sub}, {"items", "x"}}},
      {"set_as_app_menu", {{"rid", sub}}},
      {"set_checked", {{"rid", item}, {"checked", true}}},
      {"set_enabled", {{"rid", 4242}, {"enabled", true}}},
      {"set_enabled", {{"rid", item}, {"enabled", "yes"}}},
      {"set_accelerator", {{"rid", item}, {"accelerator", "Ctrl+"}}},
      {"text", {{"rid", -1}}},
  };
  for (const auto& [command, body] : cases) {
    const Json answer = call(command, body, false);
    // Only the presence of a text is required here, not its wording.
    EXPECT_TRUE(answer.is_string() && !answer.get<std::string>().empty()) << command << " " << body.dump();
  }
  // The refused appends must leave the submenu as empty as it was created.
  EXPECT_EQ(call("items", {{"rid", sub}}), Json::array());
  EXPECT_EQ(renderer.menus, 0);
}

TEST(Accelerators, ThePageFormBecomesTheGtkForm) {
  // Letters become lower case, keys take their GTK names (Enter is Return, ArrowLeft is Left), and
  // both forms of Command-or-Control give Control. In "Control++" the first plus separates and the
  // second is the key.
  const std::pair<const char*, const char*> cases[] = {
      {"CommandOrControl+Shift+S", "<Control><Shift>s"},
      {"Control+Q", "<Control>q"},
      {"Alt+F4", "<Alt>F4"},
      {"CmdOrCtrl+Plus", "<Control>plus"},
      {"Control++", "<Control>plus"},
      {"Control+=", "<Control>equal"},
      {"Up", "Up"},
      {"Shift+Delete", "<Shift>Delete"},
      {"Super+Enter", "<Super>Return"},
      {"F12", "F12"},
      {"Control+Shift+ArrowLeft", "<Control><Shift>Left"},
  };
  for (const auto& [page, gtk] : cases) EXPECT_EQ(gtk_accelerator(page), std::optional<std::string>(gtk)) << page;
  // "Control+" ends without a key and "Control+Shift" has modifiers only. The other cases name a
  // modifier or a key that is not known.
  for (const char* bad : {"", "Control+", "Hyper+X", "Control+Shift", "F25", "Control+Foo"})
    EXPECT_FALSE(gtk_accelerator(bad).has_value()) << bad;
}

}  // namespace
}  // namespace webshell
