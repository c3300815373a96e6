import { describe, expect, it } from "vitest";
import { acceleratorOf, displayShortcut, effectiveShortcut, effectiveShortcuts, parseShortcut, shortcutOfKeyEvent } from "./shortcut_keys";

describe("the shortcut grammar", () => {
  it.each([
    ["shift++", ["shift"], "+"],
    ["+", [], "+"],
    ["alt+shift++", ["alt", "shift"], "+"],
    ["ctrl+a", ["ctrl"], "a"],
    ["shift", [], "shift"],
    ["mod+shift+z", ["mod", "shift"], "z"],
    ["alt+-", ["alt"], "-"],
  ])("%s has the modifiers %j and the key %s", (text, modifiers, key) => {
    expect(parseShortcut(text)).toEqual({ modifiers, key });
  });

  it.each([
    ["mod+z", "mac", "meta+z"],
    ["mod+z", "other", "ctrl+z"],
    [" Mod+Shift+Z ", "other", "ctrl+shift+z"],
    ["shift+ctrl+z", "other", "ctrl+shift+z"],
    ["Spacebar", "other", "space"],
    [" ", "other", "space"],
    ["Delete", "mac", "delete"],
    ["", "other", undefined],
  ] as const)("%j is %j on %s", (text, platform, expected) => {
    expect(effectiveShortcut(text, platform)).toBe(expected);
  });

  it("drops empty and repeated shortcuts, keeping the first", () => {
    expect(effectiveShortcuts(["mod+y", "", "ctrl+Y", "mod+shift+z"], "other")).toEqual(["ctrl+y", "ctrl+shift+z"]);
  });
});

describe("display and accelerator forms", () => {
  it.each([
    ["mod+z", "⌘Z", "Ctrl+Z"],
    ["meta+z", "⌘Z", "Ctrl+Z"],
    ["ctrl+shift+z", "⌃⇧Z", "Ctrl+Shift+Z"],
    ["alt+arrowleft", "⌥←", "Alt+←"],
    ["backspace", "⌫", "Backspace"],
    ["delete", "⌦", "Del"],
    ["escape", "Esc", "Esc"],
    ["space", "␣", "␣"],
    ["enter", "↵", "↵"],
    ["f12", "F12", "F12"],
    ["shift++", "⇧+", "Shift++"],
    ["mod+,", "⌘,", "Ctrl+,"],
    ["pageup", "PageUp", "PageUp"],
    ["shift+pagedown", "⇧PageDown", "Shift+PageDown"],
    ["home", "Home", "Home"],
    ["Hold:shift", "Hold:⇧", "Hold:Shift"],
  ])("%s shows as %s on Mac and %s elsewhere", (text, mac, other) => {
    expect(displayShortcut(text, "mac")).toBe(mac);
    expect(displayShortcut(text, "other")).toBe(other);
  });

  it.each([
    ["mod+shift+s", "CommandOrControl+Shift+S"],
    ["ctrl+arrowup", "Control+Up"],
    ["alt+arrowdown", "Alt+Down"],
    ["meta+arrowleft", "CommandOrControl+Left"],
    ["shift+arrowright", "Shift+Right"],
    ["mod+,", "CommandOrControl+,"],
    ["f5", "F5"],
  ])("%s is the accelerator %s", (text, accelerator) => {
    expect(acceleratorOf(text)).toBe(accelerator);
  });
});

describe("key events as shortcuts", () => {
  const stroke = (key: string, mods: Partial<Record<"ctrlKey" | "metaKey" | "altKey" | "shiftKey", boolean>> = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    ...mods,
  });

  it.each([
    [stroke("Z", { ctrlKey: true, shiftKey: true }), "ctrl+shift+z"],
    [stroke("Shift", { shiftKey: true }), "shift"],
    [stroke("Control", { ctrlKey: true }), "ctrl"],
    [stroke("Shift", { ctrlKey: true, shiftKey: true }), "ctrl+shift"],
    [stroke(" "), "space"],
    [stroke("Spacebar"), "space"],
    [stroke("Esc"), "escape"],
    [stroke("Del"), "delete"],
    [stroke("ArrowUp", { altKey: true, metaKey: true }), "meta+alt+arrowup"],
    [stroke("+", { shiftKey: true }), "shift++"],
  ])("%j gives %s", (event, expected) => {
    expect(shortcutOfKeyEvent(event)).toBe(expected);
  });
});
