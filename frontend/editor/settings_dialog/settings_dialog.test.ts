// @vitest-environment happy-dom
// The settings dialog's rules: the rows by type and their apply rule, the
// listing with its filters and tabs, the text-key variants, the sound import
// and the shortcuts reset that keeps the other settings.
import { describe, expect, it } from "vitest";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { TextSource } from "../../platform/i18n/translator";
import { parseNumberText } from "../../io/widgets/number_input";
import { KeyboardManager } from "../commands/keyboard_manager";
import { resetAllShortcuts } from "../commands/shortcut_settings";
import { createRowEditor } from "./row_editors";
import { listedSettings, shownGroups, type ListingRules } from "./setting_listing";
import { idVariants, settingTitle } from "./setting_texts";
import { applySettingsImport, readSettingsImport, settingsExportText } from "./settings_import";

function registry(): SettingsRegistry {
  const settings = new SettingsRegistry();
  settings.registerGroup({ id: "general", title: "General" });
  settings.registerGroup({ id: "appearance", title: "Appearance", children: [{ id: "fine", title: "Fine tuning", advanced: true }] });
  settings.registerBoolean("rulers", "appearance", "Rulers", "Shows rulers", true);
  settings.registerString("author", "general", "Author", "", "");
  settings.registerSingleSelect("theme", [{ id: "system", title: "System" }, { id: "dark", title: "Dark mode" }], "appearance", "Theme", "", "system");
  settings.registerInteger("count", "general", "Count", "", 3, 0, 10);
  settings.registerFloat("toastDuration", "general", "Notification duration", "", 5, 0.01, 60, "time", "s");
  settings.registerBoolean("fineThing", "fine", "Fine thing", "", false).advanced();
  settings.registerBoolean("hiddenThing", "general", "Hidden", "", false).hidden();
  settings.registerBoolean("develThing", "general", "Devel", "", false).developerOnly();
  settings.registerBoolean("loose", undefined, "Loose", "", false);
  return settings;
}

const rules = (extra: Partial<ListingRules> = {}): ListingRules => ({
  tab: "general", advanced: false, developer: false, changedOnly: false, search: "", editable: () => true, ...extra,
});
const keys = (settings: SettingsRegistry, extra: Partial<ListingRules> = {}) => listedSettings(settings, rules(extra)).map((o) => o.key);

describe("the row editors", () => {
  it("a boolean set back to its default entry removes the stored value, and the reset button hides", () => {
    const settings = registry();
    settings.setBoolean("rulers", false);
    const row = createRowEditor(settings.option("rulers")!, settings, undefined)!;
    const select = row.element.querySelector("select")!;
    const reset = row.element.querySelector<HTMLButtonElement>(".reset-default")!;
    expect([select.value, reset.hidden, row.element.classList.contains("setting-modified")]).toEqual(["false", false, true]);
    expect([...select.options].map((o) => o.textContent)).toEqual(["default (yes)", "yes", "no"]);
    select.value = "undefined";
    select.dispatchEvent(new Event("change"));
    expect(reset.hidden).toBe(true);
    row.apply();
    expect(settings.getRawBoolean("rulers")).toBeUndefined();
  });

  it("a reset without a later edit removes the stored value; an untouched row writes nothing", () => {
    const settings = registry();
    settings.setInteger("count", 7);
    settings.setString("author", "Ann");
    const count = createRowEditor(settings.option("count")!, settings, undefined)!;
    const author = createRowEditor(settings.option("author")!, settings, undefined)!;
    count.element.querySelector<HTMLButtonElement>(".reset-default")!.click();
    expect(count.element.querySelector("input")!.value).toBe("3");
    count.apply();
    author.apply();
    expect(settings.valuesOfScope("app")).toEqual({ author: "Ann" });
  });

  it("a number row reads a typed value, clamps it to the bounds and writes it on apply", () => {
    const settings = registry();
    const row = createRowEditor(settings.option("count")!, settings, undefined)!;
    const input = row.element.querySelector("input")!;
    input.value = "25";
    input.dispatchEvent(new Event("change"));
    expect(input.value).toBe("10");
    row.apply();
    expect(settings.getInteger("count")).toBe(10);
    expect(createRowEditor(settings.option("toastDuration")!, settings, undefined)!.element.querySelector(".number-input-unit")?.textContent).toBe("s");
  });
});

describe("the listing", () => {
  it("leaves out hidden, advanced and developer settings unless asked, and puts settings without a group under Other", () => {
    const settings = registry();
    expect(keys(settings)).toEqual(["rulers", "author", "theme", "count", "toastDuration", "loose"]);
    expect(keys(settings, { advanced: true, developer: true })).toEqual(["rulers", "author", "theme", "count", "toastDuration", "fineThing", "develThing", "loose"]);
    const groups = shownGroups(settings, listedSettings(settings, rules()), false);
    expect(groups.map((g) => [g.path, g.settings.map((o) => o.key), g.children.map((c) => c.path)])).toEqual([
      ["general", ["author", "count", "toastDuration"], []],
      ["appearance", ["rulers", "theme"], []],
      ["other", ["loose"], []],
    ]);
    const advanced = shownGroups(settings, listedSettings(settings, rules({ advanced: true })), true);
    expect(advanced[1]!.children.map((c) => c.path)).toEqual(["appearance/fine"]);
  });

  it("finds a single-select setting by the title of one of its options", () => {
    expect(keys(registry(), { search: "dark MODE" })).toEqual(["theme"]);
    expect(keys(registry(), { search: "toastdur" })).toEqual(["toastDuration"]);
  });

  it("shows nothing, and no group, with Show changed only and nothing changed; a changed value shows", () => {
    const settings = registry();
    expect(shownGroups(settings, listedSettings(settings, rules({ changedOnly: true })), false)).toEqual([]);
    settings.setBoolean("rulers", true);
    expect(keys(settings, { changedOnly: true })).toEqual([]);
    settings.setBoolean("rulers", false);
    expect(keys(settings, { changedOnly: true })).toEqual(["rulers"]);
  });

  it("keeps the shortcuts out of the General tab and lists only them, advanced ones too, on the keyboard tab", () => {
    const settings = registry();
    settings.registerCommandShortcuts("*.saveCurrent", "keyboard", "Save", "", ["mod+s"]).advanced();
    expect(keys(settings)).not.toContain("*.saveCurrent");
    expect(keys(settings, { tab: "keyboard" })).toEqual(["*.saveCurrent"]);
  });
});

describe("the text keys", () => {
  it.each([
    ["*.saveCurrent", ["*.saveCurrent", "saveCurrent"]],
    ["navigation.copy", ["navigation.copy", "copy"]],
    ["quarn.printInfoBox", ["quarn.printInfoBox", "printInfoBox"]],
    ["a/b", ["a/b", "b"]],
  ])("%s is looked up as %j", (id, variants) => {
    expect(idVariants(id)).toEqual(variants);
  });

  it("takes the first variant that has a translation, else the registered title", () => {
    const settings = registry();
    settings.registerCommandShortcuts("*.saveCurrent", "keyboard", "Save", "", ["mod+s"]);
    const source = { has: (_n: string, key: string) => key === "settings-dialog/saveCurrent", lookup: () => "Speichern" } as unknown as TextSource;
    expect(settingTitle(settings.option("*.saveCurrent")!, source)).toBe("Speichern");
    expect(settingTitle(settings.option("rulers")!, source)).toBe("Rulers");
  });
});

describe("importing settings", () => {
  const bytes = (text: string) => new TextEncoder().encode(text);

  it.each([
    ["an array", "[1, 2]"],
    ["a number", "42"],
    ["null", "null"],
    ["broken JSON", '{"rulers": '],
  ])("refuses %s and keeps what was stored", (_name, text) => {
    const settings = registry();
    settings.setString("author", "Ann");
    const read = readSettingsImport(bytes(text), settings);
    expect(read.ok).toBe(false);
    expect(settings.valuesOfScope("app")).toEqual({ author: "Ann" });
  });

  it("refuses a file above the size limit unread", () => {
    expect(readSettingsImport(new Uint8Array(1024 * 1024 + 1), registry()).ok).toBe(false);
  });

  it("keeps the registered keys whose values fit their type, clamped, and drops the rest", () => {
    const settings = registry();
    settings.setString("author", "Ann");
    const read = readSettingsImport(bytes('{"rulers": false, "count": 99, "theme": "nope", "author": 5, "unknown": true, "toastDuration": "x"}'), settings);
    expect(read.ok && [read.values.size, read.total]).toEqual([3, 6]);
    if (read.ok) applySettingsImport(settings, read.values);
    expect(settings.valuesOfScope("app")).toEqual({ rulers: false, count: 10, theme: "system" });
  });

  it("reads back what it exported", () => {
    const settings = registry();
    settings.setBoolean("rulers", false);
    settings.setFloat("toastDuration", 2.5);
    const text = settingsExportText(settings);
    expect(text).toBe('{\n  "rulers": false,\n  "toastDuration": 2.5\n}');
    const other = registry();
    const read = readSettingsImport(bytes(text), other);
    if (read.ok) applySettingsImport(other, read.values);
    expect(other.valuesOfScope("app")).toEqual(settings.valuesOfScope("app"));
  });
});

describe("resetting the shortcuts", () => {
  it("removes every stored shortcut and keeps every other setting", () => {
    const settings = registry();
    const keyboard = new KeyboardManager({ settings, platform: "other" });
    keyboard.register({ id: "saveCurrent", keys: ["mod+s"], description: "Save" });
    settings.setCommandShortcuts("*.saveCurrent", ["mod+k"]);
    settings.setBoolean("rulers", false);
    resetAllShortcuts(settings);
    expect(settings.valuesOfScope("app")).toEqual({ rulers: false });
  });
});

describe("number texts", () => {
  it.each([
    ["1 1/2", 2, 1.5],
    ["-1 1/2", 2, -1.5],
    ["2,5", 2, 2.5],
    ["1.234,5", 2, 1234.5],
    ["2,6", 0, 3],
    ["", 2, undefined],
    ["abc", 2, undefined],
    ["1 1/0", 2, undefined],
  ] as const)("%s with %i decimals reads %s", (text, decimals, value) => {
    expect(parseNumberText(text, decimals, ",")).toBe(value);
  });
});
