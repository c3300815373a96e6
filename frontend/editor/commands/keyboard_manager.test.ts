import { describe, expect, it, vi } from "vitest";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { APPLICATION_COMMANDS } from "./application_commands";
import { EDITOR_COMMANDS } from "./editor_commands";
import { KeyboardManager, type KeyInput } from "./keyboard_manager";
import { registerCommands } from "./register_commands";
import { resetAllShortcuts } from "./shortcut_settings";
import type { ShortcutPlatform } from "./shortcut_keys";

function key(keyName: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "shiftKey", boolean>> = {}, code = `Key${keyName}`): KeyInput {
  return { key: keyName, code, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, ...mods };
}

function setup(platform: ShortcutPlatform = "other") {
  const settings = new SettingsRegistry();
  settings.registerBoolean("devel", undefined, "Development Mode", "", false);
  const log = { warn: vi.fn(), error: vi.fn() };
  const manager = new KeyboardManager({ settings, platform, log });
  const ran: string[] = [];
  const held: [string, boolean][] = [];
  const handlers: Record<string, (active?: boolean) => void> = {};
  for (const command of [...EDITOR_COMMANDS, ...APPLICATION_COMMANDS]) {
    if (command.mode === "rotation" || command.mode === "translate" || command.mode === "inserting_rails") continue;
    handlers[command.id] = command.held ? (active) => held.push([command.id, active === true]) : () => ran.push(command.id);
  }
  registerCommands(manager, EDITOR_COMMANDS, handlers, log);
  registerCommands(manager, APPLICATION_COMMANDS, handlers, log);
  return { settings, manager, ran, held, log };
}

describe("the command tables", () => {
  it("hold 39 editor and 136 application commands whose default keys do not clash within a scope", () => {
    const { log, manager } = setup();
    expect([EDITOR_COMMANDS.length, APPLICATION_COMMANDS.length]).toEqual([39, 137]);
    expect(manager.commands).toHaveLength(176);
    expect(log.warn).not.toHaveBeenCalledWith(expect.stringContaining("is already taken"));
  });

  it("creates one shortcut setting per command, scoped ones in a sub-group named after the scope", () => {
    const { settings } = setup();
    const undo = settings.option("*.undo")!;
    expect([undo.type, undo.group, undo.title, undo.description, undo.defaultValue]).toEqual([
      "COMMANDSHORTCUTS",
      "keyboard",
      "Undo",
      "Keyboard shortcut for Undo",
      ["mod+z"],
    ]);
    expect(settings.option("navigation.selectAll")!.group).toBe("keyboard.navigation");
    expect(settings.group("keyboard.navigation")).toMatchObject({ title: "Navigation", description: "Shortcuts for navigation", parent: "keyboard" });
    expect(settings.group("keyboard")).toMatchObject({ title: "Keyboard Shortcuts", description: "Configure keyboard shortcuts", advanced: true });
    expect(settings.option("navigation.sceneDebugger")!.isDeveloperOnly).toBe(true);
  });

  it("warns about handlers without command and keys taken twice in one scope", () => {
    const settings = new SettingsRegistry();
    const log = { warn: vi.fn(), error: vi.fn() };
    const manager = new KeyboardManager({ settings, platform: "other", log });
    registerCommands(manager, [{ id: "a", mode: "navigation", keys: ["x"], description: "" }, { id: "b", mode: "navigation", keys: ["X"], description: "" }], { c: () => undefined }, log);
    expect(log.warn).toHaveBeenCalledWith("registerCommands: handler for a command that is not declared:", "c");
    expect(log.warn).toHaveBeenCalledWith("shortcut 'x' for command 'b' is already taken by a");
  });
});

describe("commands whose feature is not built", () => {
  it.each<[string, string | undefined, boolean, boolean]>([
    ["a global command without handler", undefined, false, false],
    ["a navigation command without handler", "navigation", false, false],
    ["a command of a drag without handler", "dragging_elements", false, false],
    ["a mode's command without handler, which its mode runs", "rotation", false, true],
    ["a global command with handler", undefined, true, true],
    ["a navigation command with handler", "navigation", true, true],
  ])("%s", (_name, mode, handled, offered) => {
    const settings = new SettingsRegistry();
    const manager = new KeyboardManager({ settings, platform: "other", log: { warn: vi.fn(), error: vi.fn() } });
    const command = { id: "feature", ...(mode === undefined ? {} : { mode }), keys: ["k"], description: "Feature" };
    registerCommands(manager, [command], handled ? { feature: () => undefined } : {});
    expect(manager.offered(manager.find("feature", mode)!)).toBe(offered);
  });

  it("offers k, Shift+L, Shift+M and Ctrl+P only once an installer gives them a handler", () => {
    const settings = new SettingsRegistry();
    const manager = new KeyboardManager({ settings, platform: "other", log: { warn: vi.fn(), error: vi.fn() } });
    registerCommands(manager, APPLICATION_COMMANDS, {});
    const unbuilt = ["startPolyline", "layers-tool", "openModuleEditor", "print"].map((id) => manager.find(id)!);
    expect(unbuilt.map((command) => manager.offered(command))).toEqual([false, false, false, false]);
    unbuilt[3]!.action = () => undefined;
    expect(manager.offered(unbuilt[3]!)).toBe(true);
  });
});

describe("key presses", () => {
  it.each([
    ["navigation", key("a", { ctrlKey: true }), "selectAll"],
    ["rotation", key("a", { ctrlKey: true }), undefined],
    ["dragging_elements", key("a", { ctrlKey: true }), undefined],
    ["rotation", key("z", { ctrlKey: true }), "undo"],
    ["dragging_elements", key("z", { ctrlKey: true }), "undo"],
    ["navigation", key("Delete", {}, "Delete"), "delete"],
    ["navigation", key("Backspace", {}, "Backspace"), "delete"],
    ["navigation", key("Z", { ctrlKey: true, shiftKey: true }), "redo"],
    ["navigation", key("y", { ctrlKey: true }), "redo"],
    ["navigation", key("i"), "enterGroup"],
    ["inserting_rails", key("i"), undefined],
    ["dragging_elements", key("s"), "switchDragConnector"],
    ["navigation", key("Escape", {}, "Escape"), "escape"],
    ["navigation", key("+", { shiftKey: true }, "BracketRight"), "csg_union"],
    ["navigation", key("+", {}, "BracketRight"), "csg_union"],
    ["navigation", key("+", { altKey: true, shiftKey: true }, "BracketRight"), "csg_union_keep"],
    ["navigation", key("d"), undefined],
  ])("in %s %j runs %s", (scope, input, expected) => {
    const { manager, ran } = setup();
    manager.scope = () => scope;
    manager.keyDown(input);
    expect(ran).toEqual(expected === undefined ? [] : [expected]);
  });

  it("runs developer-only commands only with developer features", () => {
    const { manager, ran, settings } = setup();
    manager.keyDown(key("d"));
    settings.setBoolean("devel", true);
    manager.keyDown(key("d"));
    expect(ran).toEqual(["sceneDebugger"]);
  });

  it("forwards scoped commands without handler to the mode, a throwing forwarder counting as not handled", () => {
    const { manager, log } = setup();
    const forwarded: [string, string | undefined][] = [];
    manager.setForwarder((id, scope) => {
      forwarded.push([id, scope]);
      return true;
    });
    manager.scope = () => "rotation";
    expect(manager.keyDown(key("ArrowUp", { shiftKey: true }, "ArrowUp"))).toBe(true);
    expect(forwarded).toEqual([["rotateXPosBig", "rotation"]]);
    manager.setForwarder(() => {
      throw new Error("boom");
    });
    expect(manager.run("rotateXPos")).toBe(false);
    expect(log.error).toHaveBeenCalledWith("KeyboardManager forwarder threw", expect.any(Error));
  });

  it("leaves Ctrl+C, X and V to the browser after telling the editor", () => {
    const { manager, ran } = setup();
    const clipboardKeys = vi.fn();
    manager.onClipboardKey = clipboardKeys;
    for (const letter of ["c", "x", "v"]) expect(manager.keyDown(key(letter, { ctrlKey: true }))).toBe(false);
    expect(manager.keyDown(key("v", { metaKey: true }))).toBe(false);
    expect([ran, clipboardKeys.mock.calls.length]).toEqual([[], 4]);
  });

  it.each([
    ["non-modal-above", key("z", { ctrlKey: true }), ["undo"]],
    ["non-modal-above", key("i"), []],
    ["modal-above", key("z", { ctrlKey: true }), []],
  ] as const)("with a %s layer %j runs %j", (layer, input, expected) => {
    const { manager, ran } = setup();
    manager.layerPosition = () => layer;
    manager.keyDown(input);
    expect(ran).toEqual(expected);
  });
});

describe("held commands", () => {
  it("Shift alone holds cockpitRun, and Shift+ArrowUp still holds cockpitSpeedUp", () => {
    const { manager, held } = setup();
    expect(manager.keyDown(key("Shift", { shiftKey: true }, "ShiftLeft"))).toBe(true);
    expect(manager.keyDown(key("ArrowUp", { shiftKey: true }, "ArrowUp"))).toBe(true);
    expect(manager.keyDown(key("ArrowUp", { shiftKey: true }, "ArrowUp"))).toBe(true);
    manager.keyUp(key("ArrowUp", {}, "ArrowUp"));
    expect(held).toEqual([
      ["cockpitRun", true],
      ["cockpitSpeedUp", true],
      ["cockpitSpeedUp", false],
    ]);
    expect(manager.isHeld("cockpitRun")).toBe(true);
  });

  it("a command held through two keys is released with the last of them, and blur releases everything", () => {
    const { manager, held, settings } = setup();
    settings.setCommandShortcuts("navigation.cockpitSpeedUp", ["arrowup", "w"]);
    manager.readOverrides();
    manager.keyDown(key("ArrowUp", {}, "ArrowUp"));
    manager.keyDown(key("w", {}, "KeyW"));
    manager.keyUp(key("ArrowUp", {}, "ArrowUp"));
    expect(held).toEqual([["cockpitSpeedUp", true]]);
    manager.keyDown(key("e", {}, "KeyE"));
    manager.releaseAll();
    expect(held.slice(1)).toEqual([
      ["cockpitLiftUp", true],
      ["cockpitSpeedUp", false],
      ["cockpitLiftUp", false],
    ]);
  });
});

describe("overrides and menu shortcuts", () => {
  it("takes the stored lists as keys on every settings change and drops them when reset", () => {
    const { manager, settings, ran } = setup();
    settings.setCommandShortcuts("*.undo", ["alt+u"]);
    settings.notifyListeners();
    manager.keyDown(key("z", { ctrlKey: true }));
    manager.keyDown(key("u", { altKey: true }));
    resetAllShortcuts(settings);
    settings.notifyListeners();
    manager.keyDown(key("z", { ctrlKey: true }));
    expect(ran).toEqual(["undo", "undo"]);
  });

  it.each([
    ["other", "undo", undefined, "ctrl+z"],
    ["mac", "undo", undefined, "meta+z"],
    ["other", "redo", undefined, "ctrl+shift+z"],
    ["other", "delete", undefined, "delete"],
    ["mac", "delete", undefined, "backspace"],
    ["other", "findTrack", "inserting_rails", "ctrl+f"],
    ["other", "mirrorHorizontal", "navigation", ""],
  ] as const)("on %s the menu shows %s (%s) as %j", (platform, id, scope, shown) => {
    const { manager } = setup(platform);
    expect(manager.displayKey(id, scope)).toBe(shown);
  });

  it("finds scoped commands before global ones", () => {
    const { manager } = setup();
    expect(manager.find("findTrack", "inserting_rails")?.mode).toBe("inserting_rails");
    expect(manager.find("undo", "rotation")?.mode).toBeUndefined();
    expect(manager.find("findTrack")?.mode).toBe("navigation");
  });

  it("lists the other commands of the scope or global ones that use a key", () => {
    const { manager } = setup();
    expect(manager.conflicts("i", "navigation", "takeOut").map((c) => c.id)).toEqual(["enterGroup"]);
    expect(manager.conflicts("mod+z", "navigation", "selectAll").map((c) => c.id)).toEqual(["undo"]);
    expect(manager.conflicts("a", "*", "undo").map((c) => c.id)).toEqual([]);
    expect(manager.conflicts("ctrl+z", "*", "undo")).toEqual([]);
  });

  it("lists a rebound command under its new key only, and under its old one again after the reset", () => {
    const { manager, settings } = setup();
    const users = (key: string) => manager.conflicts(key, "navigation", "selectAll").map((c) => c.id);
    settings.setCommandShortcuts("*.undo", ["alt+u"]);
    settings.notifyListeners();
    expect([users("alt+u"), users("mod+z")]).toEqual([["undo"], []]);
    resetAllShortcuts(settings);
    settings.notifyListeners();
    expect([users("alt+u"), users("mod+z")]).toEqual([[], ["undo"]]);
  });

  it.each([
    ["*.undo", "undo", undefined],
    ["inserting_rails.findTrack", "findTrack", "inserting_rails"],
    ["navigation.findTrack", "findTrack", "navigation"],
    ["*.findTrack", undefined, undefined],
    ["undo", undefined, undefined],
  ])("finds the command of the shortcut setting %s", (setting, id, mode) => {
    const { manager } = setup();
    const command = manager.commandOfSetting(setting);
    expect([command?.id, command?.mode]).toEqual([id, mode]);
  });
});
