// @vitest-environment happy-dom
import { afterEach, describe, expect, it } from "vitest";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { APPLICATION_COMMANDS } from "./application_commands";
import { EDITOR_COMMANDS } from "./editor_commands";
import { attachKeyEvents, keyBelongsToTarget } from "./key_events";
import { KeyboardManager } from "./keyboard_manager";
import { registerCommands } from "./register_commands";
import { sameShortcutValue, ShortcutEditor, shortcutValue } from "./shortcut_input";

function setup() {
  const settings = new SettingsRegistry();
  const manager = new KeyboardManager({ settings, platform: "other", log: { warn: () => undefined, error: () => undefined } });
  registerCommands(manager, EDITOR_COMMANDS, {});
  registerCommands(manager, APPLICATION_COMMANDS, {});
  return { settings, manager };
}

function press(input: HTMLInputElement, key: string, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init });
  input.dispatchEvent(event);
  return event;
}

// The fields a test puts on the page go with it: one left focused would stay
// so in the document the worker's later files share, and their edit commands
// (select all) would go to it.
afterEach(() => {
  document.body.replaceChildren();
});

describe("shortcut fields", () => {
  it("record the next key press while focused and show <none> when empty", () => {
    const { settings, manager } = setup();
    const values: string[][] = [];
    const editor = new ShortcutEditor(manager.find("takeOut", "navigation")!, manager, settings, (v) => values.push(v));
    document.body.append(editor.element);
    const field = editor.inputs[0]!;
    expect(field.input.value).toBe("shift+o");
    (editor.element.querySelector(".shortcut-clear") as HTMLButtonElement).click();
    expect(editor.inputs).toHaveLength(0);
    (editor.element.querySelector(".add-shortcut") as HTMLButtonElement).click();
    const added = editor.inputs[0]!;
    expect([added.isRecording, added.input.placeholder]).toEqual([true, "Press shortcut…"]);
    const event = press(added.input, "K", { ctrlKey: true, shiftKey: true });
    expect([event.defaultPrevented, added.text, added.input.classList.contains("updated")]).toEqual([true, "ctrl+shift+k", true]);
    expect(press(added.input, "Tab").defaultPrevented).toBe(false);
    press(added.input, "Escape");
    expect(added.isRecording).toBe(false);
    expect(values.at(-1)).toEqual(["ctrl+shift+k"]);
    added.input.blur();
    (editor.element.querySelector(".add-shortcut") as HTMLButtonElement).click();
    editor.inputs[1]!.input.blur();
    expect(editor.inputs[1]!.input.value).toBe("<none>");
    expect(editor.value()).toEqual(["ctrl+shift+k"]);
  });

  it("mark keys another command of the scope, or a global one, already uses", () => {
    const { settings, manager } = setup();
    const editor = new ShortcutEditor(manager.find("takeOut", "navigation")!, manager, settings);
    document.body.append(editor.element);
    const field = editor.inputs[0]!;
    field.input.focus();
    press(field.input, "i");
    expect(field.input.classList.contains("shortcut-conflict")).toBe(true);
    expect(field.input.title).toBe("Conflicts with: Enter Group");
    press(field.input, "z", { ctrlKey: true });
    expect(field.input.title).toBe("Conflicts with: Undo");
    press(field.input, "j");
    expect(field.input.classList.contains("shortcut-conflict")).toBe(false);
  });

  it("compare values trimmed, case-folded and without repeats", () => {
    expect(shortcutValue([" a ", "", "ctrl+b"])).toEqual(["a", "ctrl+b"]);
    expect(sameShortcutValue(["Ctrl+Z", "ctrl+z", " y"], ["ctrl+z", "Y"])).toBe(true);
    expect(sameShortcutValue(["y", "ctrl+z"], ["ctrl+z", "y"])).toBe(false);
  });
});

describe("keys that belong to the element they are pressed in", () => {
  const input = (type: string) => {
    const element = document.createElement("input");
    element.setAttribute("type", type);
    return element;
  };
  it.each([
    ["a text field", input("text"), "a", true],
    ["a number field", input("number"), "Delete", true],
    ["a range's arrows", input("range"), "ArrowLeft", true],
    ["a range's other keys", input("range"), "z", false],
    ["a check box's Space", input("checkbox"), " ", true],
    ["a check box's other keys", input("checkbox"), "Delete", false],
    ["a button's Enter", input("button"), "Enter", true],
    ["a text area", document.createElement("textarea"), "z", true],
    ["a plain div", document.createElement("div"), "z", false],
  ])("%s", (_name, target, key, belongs) => {
    expect(keyBelongsToTarget(target, key)).toBe(belongs);
  });
});

describe("the page's key events", () => {
  it("runs commands from the document, leaves text fields alone and releases held keys when the window loses focus", () => {
    const settings = new SettingsRegistry();
    const manager = new KeyboardManager({ settings, platform: "other", log: { warn: () => undefined, error: () => undefined } });
    const events: string[] = [];
    registerCommands(manager, APPLICATION_COMMANDS, {
      cockpitSpeedUp: (active) => events.push(`speed ${active}`),
      escape: () => events.push("escape"),
    });
    const detach = attachKeyEvents(manager);
    const field = document.createElement("input");
    document.body.append(field);
    const key = (target: EventTarget, type: string, init: KeyboardEventInit) => {
      const event = new KeyboardEvent(type, { bubbles: true, cancelable: true, ...init });
      target.dispatchEvent(event);
      return event;
    };
    expect(key(document.body, "keydown", { key: "Escape", code: "Escape" }).defaultPrevented).toBe(true);
    key(field, "keydown", { key: "Escape", code: "Escape" });
    key(document.body, "keydown", { key: "ArrowUp", code: "ArrowUp" });
    window.dispatchEvent(new Event("blur"));
    detach();
    key(document.body, "keydown", { key: "Escape", code: "Escape" });
    expect(events).toEqual(["escape", "speed true", "speed false"]);
  });
});
