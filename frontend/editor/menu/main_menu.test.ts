// @vitest-environment happy-dom
// The main menu tree: entries by id only where their command or action
// exists, the file menu's order, shortcuts read live, toggles, enabling
// rules, and the accelerators the native menu gives the shortcuts.
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { manualPageAddress } from "../../platform/i18n/help";
import { nativeAccelerator, shapeMenuTree } from "../../platform/native_menu";
import { findMenuEntry } from "../../platform/menu_entries";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import { isEntryEnabled } from "../../platform/ui/menu_tree";
import { acceleratorOf } from "../commands/shortcut_keys";
import { ElementKinds } from "../core/element_kinds";
import { testBox, TestBoxKind } from "../testing/box_kind";
import { EditorDriver } from "../testing/editor_driver";
import { buildMainMenu, type MainMenuContext, type MainMenuEntry } from "./main_menu";
import { pageBarTree } from "./window_menus";

function driver(): EditorDriver {
  const d = new EditorDriver({ kinds: new ElementKinds().register(new TestBoxKind()), container: document.createElement("div") });
  d.add([testBox({ id: "a", at: new Vec3(0, 0, 0), size: new Vec3(50, 50, 5) }), testBox({ id: "b", at: new Vec3(100, 0, 0), size: new Vec3(50, 50, 5) })]);
  return d;
}

function context(d: EditorDriver, extra: Partial<MainMenuContext> = {}): MainMenuContext & { saved: number } {
  const out = {
    editor: d.editor,
    keyboard: d.keyboard,
    settings: d.settings,
    saved: 0,
    saveSettings: () => void out.saved++,
    developer: () => false,
    actions: {
      newPlan: () => undefined,
      loadPlanLocally: () => undefined,
      saveCurrent: () => undefined,
      savePlanLocally: () => undefined,
      manual: () => undefined,
    },
    ...extra,
  };
  return out;
}

const ids = (entries: readonly MenuTreeEntry[] | undefined) => (entries ?? []).map((entry) => entry.id);
const menuOf = (tree: MainMenuEntry[], id: string) => tree.find((menu) => menu.id === id);

describe("the main menu tree", () => {
  it("holds the menus in order and only entries whose command has a handler or whose action the window gives", () => {
    const d = driver();
    const tree = buildMainMenu(context(d));
    expect(ids(tree)).toEqual(["file", "edit", "view", "help"]);
    expect(ids(menuOf(tree, "file")!.children)).toEqual(["newPlan", "loadPlanLocally", "saveCurrent", "savePlanLocally"]);
    expect(ids(menuOf(tree, "edit")!.children)).toEqual([
      "undo", "redo", "-", "group", "ungroup", "takeOut", "-", "duplicate", "copy", "cut", "paste", "delete", "-", "selectAll",
    ].map((id) => (id === "-" ? expect.stringMatching(/^edit-separator/) : id)));
    // No entry for a command without handler ("print", "about", "settings", "selectModules").
    for (const id of ["print", "about", "settings", "selectModules", "quarn"]) expect(findMenuEntry(tree, id)).toBeNull();
    expect(ids(menuOf(tree, "view")!.children)).toEqual(["toggleRulers2d", "toggleScrollbars2d"]);
  });

  it("takes an entry in once its command gets a handler", () => {
    const d = driver();
    let opened = 0;
    d.keyboard.find("selectModules")!.action = () => void opened++;
    const tree = buildMainMenu(context(d));
    const entry = findMenuEntry(tree, "view.selectModules") as MainMenuEntry;
    expect(entry).toMatchObject({ title: "Module selection…", key: "open-module-selection-menu-entry", hint: "Open the module selection", shortcut: "M" });
    void entry.action!("selectModules");
    expect(opened).toBe(1);
  });

  it("groups the add tools of the Insert menu by their group, with the developer-only ones under developer features", () => {
    const d = driver();
    const created: string[] = [];
    // A developer-only tool whose command some installer registers.
    d.keyboard.register({ id: "add-connector", keys: [], description: "Add Connector…" });
    for (const id of ["add-signal", "add-barrier", "insertPrimitive", "add-compass", "add-connector"]) d.keyboard.find(id)!.action = () => void created.push(id);
    const insertOf = (developer: boolean) => menuOf(buildMainMenu(context(d, { developer: () => developer })), "insert")!.children!;
    // Tools in table order; a group without a tool that has a handler ("buildings", "parts") stays out.
    expect(insertOf(false).map((group) => [group.id, group.key, group.title, ids(group.children)])).toEqual([
      ["railway", "railway", "Railway", ["add-signal", "add-barrier"]],
      ["scenery", "scenery", "Scenery", ["add-3d-shape", "add-compass"]],
    ]);
    expect(ids(insertOf(true).find((group) => group.id === "scenery")!.children)).toEqual(["add-3d-shape", "add-compass", "add-connector"]);
    const shape = findMenuEntry(buildMainMenu(context(d)), "insert.scenery.add-3d-shape") as MainMenuEntry;
    expect([shape.title, shape.key]).toEqual(["Add 3D shape…", "add-3d-shape"]);
    // The tool's icon of the 24 x 24 box drawn in the menus' 100 x 100 box: "M12 2l9 5…" starts at (50, 8.33).
    expect(shape.icon).toMatch(/^M50 8\.33333\d* L87\.5 29\.16666\d*/);
    void shape.action!("add-3d-shape");
    expect(created).toEqual(["insertPrimitive"]);
  });

  it("orders the Export submenu HPGL, DXF, SVG, STL, 3MF, Version 4", () => {
    const d = driver();
    for (const id of ["exportSVG", "exportDXF", "exportVersion4", "exportHPGL", "export3MF", "exportSTL"]) d.keyboard.find(id)!.action = () => undefined;
    const exportMenu = findMenuEntry(buildMainMenu(context(d)), "file.file-export")!;
    expect([exportMenu.title, ids(exportMenu.children)]).toEqual(["Export", ["exportHPGL", "exportDXF", "exportSVG", "exportSTL", "export3MF", "exportVersion4"]]);
  });

  it("ends the help menu with the backup entries, enabled by the window's rules", () => {
    const d = driver();
    let backedUp = false;
    const tree = buildMainMenu(
      context(d, {
        actions: { manual: () => undefined, localBackups: () => undefined, allLocalBackups: () => undefined },
        enabled: { localBackups: () => backedUp, allLocalBackups: () => backedUp },
      }),
    );
    expect(ids(menuOf(tree, "help")!.children)).toEqual(["manual", "help-separator-backups", "localBackups", "allLocalBackups"]);
    const versions = findMenuEntry(tree, "help.localBackups") as MainMenuEntry;
    expect(versions).toMatchObject({ title: "Versions of This Plan…", key: "file-local-backups" });
    expect(isEntryEnabled(versions)).toBe(false);
    backedUp = true;
    expect(isEntryEnabled(versions)).toBe(true);
  });

  it("About joins once its command has a handler and goes to Help on Linux, with Exit on ctrl+q in File", () => {
    const d = driver();
    let shown = 0;
    let exited = 0;
    d.keyboard.find("about")!.action = () => void shown++;
    const shaped = shapeMenuTree(buildMainMenu(context(d)), { system: "linux", loggedIn: false, exitWindow: () => void exited++, quitApp: () => undefined });
    expect(ids(shaped)).not.toContain("quarn");
    const about = findMenuEntry(shaped, "help.about") as MainMenuEntry;
    expect(about).toMatchObject({ title: "About…", key: "about-menu-entry" });
    void about.action!("about");
    const exit = findMenuEntry(shaped, "file.exitApplication") as MainMenuEntry;
    expect([exit.title, exit.key, exit.shortcutKey]).toEqual(["Exit", "file-exit", "ctrl+q"]);
    void exit.action!("exitApplication");
    expect([shown, exited]).toEqual([1, 1]);
  });

  it.each([
    ["linux", true, "exitApplication"],
    ["windows", true, "exitApplication"],
    ["macos", true, "print"],
    ["linux", false, "print"],
  ] as const)("the page's own bar on %s (window can close: %s) ends File with %s", (system, canClose, last) => {
    const d = driver();
    d.keyboard.find("print")!.action = () => undefined;
    let exited = 0;
    const tree = buildMainMenu(context(d));
    const bar = pageBarTree(tree, system, canClose, () => void exited++);
    const file = bar.find((menu) => menu.id === "file")!.children!;
    expect(file.at(-1)!.id).toBe(last);
    expect(tree.find((menu) => menu.id === "file")!.children!.at(-1)!.id).toBe("print");
    if (last !== "exitApplication") return;
    expect(file.at(-1)).toMatchObject({ title: "Exit", key: "file-exit" });
    expect(file.at(-1)!.shortcut).toBeUndefined();
    void file.at(-1)!.action!("exitApplication");
    expect(exited).toBe(1);
  });

  it("puts Copy Image after Copy when the window can copy pictures, enabled with a selection", () => {
    const d = driver();
    d.keyboard.find("copy")!.action = () => undefined;
    let copied = 0;
    const tree = buildMainMenu(context(d, { actions: { copyImage: () => void copied++ } }));
    const edit = ids(menuOf(tree, "edit")!.children);
    expect(edit[edit.indexOf("copy") + 1]).toBe("copyImage");
    const entry = findMenuEntry(tree, "edit.copyImage") as MainMenuEntry;
    expect([entry.title, entry.key, isEntryEnabled(entry)]).toEqual(["Copy Image", "copy-image-context-menu", false]);
    d.editor.selectIds(["a"]);
    expect(isEntryEnabled(entry)).toBe(true);
    void entry.action!("copyImage");
    expect(copied).toBe(1);
    expect(findMenuEntry(buildMainMenu(context(d)), "edit.copyImage")).toBeNull();
  });

  it("shows a rebound shortcut of saveCurrent without a rebuild", () => {
    const d = driver();
    const tree = buildMainMenu(context(d));
    const save = findMenuEntry(tree, "file.saveCurrent") as MainMenuEntry;
    expect([save.shortcut, save.shortcutKey]).toEqual(["Ctrl+S", "ctrl+s"]);
    d.settings.setCommandShortcuts("*.saveCurrent", ["mod+alt+k"]);
    d.settings.notifyListeners();
    expect([save.shortcut, save.shortcutKey]).toEqual(["Ctrl+Alt+K", "ctrl+alt+k"]);
  });

  it("a toggle flips its setting, stores the settings and reads its check mark live", () => {
    const d = driver();
    const ctx = context(d);
    const rulers = findMenuEntry(buildMainMenu(ctx), "toggleRulers2d")!;
    expect(rulers.isChecked!()).toBe(true);
    void rulers.action!("toggleRulers2d");
    expect([d.settings.getBoolean("showRulersIn2d"), rulers.isChecked!(), ctx.saved]).toEqual([false, false, 1]);
  });

  it.each([
    ["group", [], false],
    ["group", ["a"], false],
    ["group", ["a", "b"], true],
    ["ungroup", ["a", "b"], false],
    ["duplicate", [], false],
    ["duplicate", ["a"], true],
    ["takeOut", ["a"], false],
  ] as const)("%s with %j selected is enabled: %s", (id, selected, enabled) => {
    const d = driver();
    const tree = buildMainMenu(context(d));
    d.editor.selectIds([...selected]);
    expect(isEntryEnabled(findMenuEntry(tree, id) as MenuTreeEntry)).toBe(enabled);
  });

  it("gives every entry its text key in the group menu of the namespace app", () => {
    const d = driver();
    const walk = (entries: readonly MenuTreeEntry[]): MenuTreeEntry[] => entries.flatMap((e) => [e, ...walk(e.children ?? [])]);
    for (const entry of walk(buildMainMenu(context(d)))) {
      if (entry.title === "-") continue;
      expect([entry.namespace, entry.prefix, typeof entry.key]).toEqual(["app", "menu", "string"]);
    }
  });
});

describe("the manual's address by language", () => {
  it.each([
    ["pt-BR", "doc/en/index.html"],
    ["de-AT", "doc/de/index.html"],
    ["ZH", "doc/zh/index.html"],
  ])("%s opens %s", (language, address) => {
    expect(manualPageAddress("index", language)).toBe(address);
  });
});

describe("the accelerators of the shortcuts on the native menu", () => {
  it.each([
    ["shift+a", "linux", undefined],
    ["shift+a", "windows", "Shift+A"],
    ["m", "linux", undefined],
    ["mod+shift+s", "linux", "CommandOrControl+Shift+S"],
    ["ctrl+q", "linux", "Control+Q"],
    ["alt+f4", "windows", "Alt+F4"],
    ["navigation: alt+arrowup", "linux", "Alt+Up"],
  ] as const)("%s on %s is %s", (shortcut, system, expected) => {
    expect(nativeAccelerator(shortcut, system, acceleratorOf)).toBe(expected);
  });
});
