import { describe, expect, it } from "vitest";
import { registerApplicationSettings } from "./application_settings";
import { registerGeneralSettings, registerSettingGroups } from "./general_settings";
import { SettingsRegistry } from "./settings_registry";
import { flyingStyle, keepsComputedMesh, migrateWheelSetting, snapsToObjectAlignment } from "./setting_rules";

function pageRegistry(platform = "linux"): SettingsRegistry {
  const registry = new SettingsRegistry();
  registerSettingGroups(registry);
  registerGeneralSettings(registry, { languages: [{ id: "de", title: "Deutsch" }, { id: "en", title: "English" }] });
  registerApplicationSettings(registry, { platform });
  return registry;
}

describe("typed writes", () => {
  it.each([
    ["snapDistance", (r: SettingsRegistry) => r.setInteger("snapDistance", 0), (r: SettingsRegistry) => r.getInteger("snapDistance"), 1],
    ["clipboardCopyMaxWidth", (r: SettingsRegistry) => r.setInteger("clipboardCopyMaxWidth", 10000), (r: SettingsRegistry) => r.getInteger("clipboardCopyMaxWidth"), 7680],
    ["svgExportPrecision", (r: SettingsRegistry) => r.setInteger("svgExportPrecision", 3.9), (r: SettingsRegistry) => r.getInteger("svgExportPrecision"), 3],
    ["panningTimeout", (r: SettingsRegistry) => r.setFloat("panningTimeout", 0.0001), (r: SettingsRegistry) => r.getFloat("panningTimeout"), 0.01],
    ["toastDuration", (r: SettingsRegistry) => r.setFloat("toastDuration", 1234.5), (r: SettingsRegistry) => r.getFloat("toastDuration"), 1234.5],
    ["theme", (r: SettingsRegistry) => r.setSingleSelect("theme", "blue"), (r: SettingsRegistry) => r.getSingleSelect("theme"), "system"],
    ["theme", (r: SettingsRegistry) => r.setSingleSelect("theme", "dark"), (r: SettingsRegistry) => r.getSingleSelect("theme"), "dark"],
  ])("%s is stored clamped, truncated or replaced as its type says", (_, write, read, expected) => {
    const registry = pageRegistry();
    write(registry);
    expect(read(registry)).toBe(expected);
  });

  it("keep only known, distinct choices of a multiple choice, else the default list", () => {
    const registry = new SettingsRegistry();
    const choices = ["a", "b", "c"].map((id) => ({ id, title: id.toUpperCase() }));
    registry.registerMultiSelect("m", choices, undefined, "M", "", ["a"]);
    registry.setMultiSelect("m", ["c", "x", "c", "b"]);
    expect(registry.getMultiSelect("m")).toEqual(["c", "b"]);
    registry.setMultiSelect("m", ["x"]);
    expect(registry.getMultiSelect("m")).toEqual(["a"]);
  });

  it("trim shortcuts and drop empty ones and repeats in any case, keeping the first spelling", () => {
    const registry = new SettingsRegistry();
    registry.registerCommandShortcuts("keys", undefined, "Keys", "", []);
    registry.setCommandShortcuts("keys", [" Ctrl+S ", "", "ctrl+s", "Shift+S", "  "]);
    expect(registry.getCommandShortcuts("keys")).toEqual(["Ctrl+S", "Shift+S"]);
  });

  it("mark the registry modified only when a value really changes", () => {
    const registry = pageRegistry();
    registry.setBoolean("showGrid", true);
    registry.markUnmodified();
    registry.setBoolean("showGrid", true);
    registry.setBoolean("snapGrid", undefined);
    expect(registry.isModified()).toBe(false);
    registry.setBoolean("showGrid", undefined);
    expect([registry.isModified(), registry.getBoolean("showGrid")]).toEqual([true, false]);
    registry.markUnmodified();
    registry.reset();
    expect(registry.isModified()).toBe(false);
  });

  it("hand out copies of lists", () => {
    const registry = new SettingsRegistry();
    registry.registerStringList("recent", undefined, "Recent", "", ["a"]);
    registry.getStringList("recent").push("b");
    expect(registry.getStringList("recent")).toEqual(["a"]);
  });
});

describe("registration and checks", () => {
  it("keeps the first registration of a key", () => {
    const registry = new SettingsRegistry();
    const first = registry.registerInteger("n", "general", "First", "", 1, 0, 5);
    const second = registry.registerInteger("n", "other", "Second", "", 2);
    expect([second, second.title, registry.getInteger("n")]).toEqual([first, "First", 1]);
  });

  it.each([
    [(r: SettingsRegistry) => r.getBoolean("nosuch"), "Unknown setting 'nosuch'"],
    [(r: SettingsRegistry) => r.getInteger("showGrid"), "Setting 'showGrid' is not for type INTEGER."],
    [(r: SettingsRegistry) => r.setString("theme", "dark"), "Setting 'theme' is not for type STRING."],
  ])("fails a read or write of the wrong key or type", (access, text) => {
    expect(() => access(pageRegistry())).toThrow(text);
  });

  it("reads a stored value of the wrong form as the default, keeping it", () => {
    const registry = pageRegistry();
    registry.merge({ showGrid: "yes", snapDistance: 12.7 });
    expect([registry.getBoolean("showGrid"), registry.getInteger("snapDistance")]).toEqual([false, 12]);
    expect(registry.valuesOfScope("app")).toEqual({ showGrid: "yes", snapDistance: 12.7 });
  });

  it("registers the platform-dependent defaults", () => {
    expect(pageRegistry("macos").getSingleSelect("wheelIn2d")).toBe("pans");
    expect(pageRegistry("windows").getSingleSelect("wheelIn2d")).toBe("zooms");
    expect([pageRegistry("linux").option("clipboardCopyPng")!.isHidden, pageRegistry("windows").option("clipboardCopyPng")!.isHidden]).toEqual([true, false]);
  });

  it("splits the values by scope", () => {
    const registry = pageRegistry();
    registry.setSingleSelect("theme", "dark");
    registry.setBoolean("showGrid", true);
    registry.merge({ leftOver: 3 });
    expect([registry.valuesOfScope("site"), registry.valuesOfScope("app")]).toEqual([{ theme: "dark" }, { showGrid: true }]);
  });
});

describe("groups", () => {
  it("builds the dialog's tree in registration order", () => {
    const registry = pageRegistry();
    const tree = registry.rootGroups().map((g) => [g.id, g.children.map((c) => c.id)]);
    expect(tree).toEqual([
      ["general", []],
      ["appearance", ["color-dialog"]],
      ["interaction", ["snapping", "interaction-advanced"]],
      ["editing", ["editing-advanced"]],
      ["rendering", ["rendering-advanced"]],
      ["clipboard", []],
      ["export", []],
      ["print", []],
      ["developer", []],
      ["updates", []],
    ]);
  });

  it("merges children into a group registered again, adds a child once and refuses children of a page group", () => {
    const registry = new SettingsRegistry();
    registry.registerGroup({ id: "g", title: "G", children: [{ id: "a", title: "A" }] });
    registry.registerGroup({ id: "g", title: "Other", children: [{ id: "a", title: "A" }, { id: "b", title: "B" }] });
    registry.addChildGroup("g", { id: "b", title: "B" });
    expect(registry.group("g")!.children.map((c) => c.id)).toEqual(["a", "b"]);
    registry.registerGroup({ id: "p", title: "P", page: true });
    expect(() => registry.addChildGroup("p", { id: "c", title: "C" })).toThrow("page group cannot have sub-groups");
  });
});

describe("setting rules", () => {
  it("moves a stored zoomOnScroll to wheelIn2d", () => {
    const registry = pageRegistry();
    registry.merge({ zoomOnScroll: false });
    migrateWheelSetting(registry);
    expect([registry.getRawBoolean("zoomOnScroll"), registry.getSingleSelect("wheelIn2d")]).toEqual([undefined, "pans"]);
  });

  it("reads the flying style and the developer-only alignment snap", () => {
    const registry = pageRegistry();
    registry.merge({ flyingStyle: "helicopter" });
    expect([flyingStyle(registry), snapsToObjectAlignment(registry)]).toEqual(["plane", false]);
    registry.setBoolean("devel", true);
    expect(snapsToObjectAlignment(registry)).toBe(true);
  });

  it.each([
    [undefined, "time", 300, false, false, true],
    [undefined, "time", 100, true, true, false],
    [undefined, "time", undefined, true, true, true],
    [undefined, "time", undefined, true, false, false],
    [undefined, "top", 1, true, false, true],
    [undefined, "top", 999, false, false, false],
    [undefined, "all", 1, false, false, true],
    ["none", "all", 999, true, true, false],
  ] as const)("keeps a computed mesh (override %s, policy %s, %s ms, top %s, caller %s): %s", (override, policy, ms, top, keep, expected) => {
    const registry = pageRegistry();
    registry.setSingleSelect("csgStoreCache", policy);
    expect(keepsComputedMesh(registry, override, { buildMs: ms, topLevel: top, keepTopLevelWhenUnknown: keep })).toBe(expected);
  });

  it("keeps every computed mesh when no cache setting is registered", () => {
    expect(keepsComputedMesh(new SettingsRegistry(), undefined, { buildMs: 1, topLevel: false, keepTopLevelWhenUnknown: false })).toBe(true);
  });
});
