// @vitest-environment happy-dom
// The input overlay: the key queue (a modifier released before its key, the
// newest ten of eleven, key names), wheel against trackpad, click labels cut
// to their length, label languages, and the overlay's panels in the page.
import { afterEach, describe, expect, it } from "vitest";
import { clickLabel, cut } from "./click_label";
import { KeyQueue, keyName, type KeyEventLike } from "./key_queue";
import { label } from "./labels";
import { InputOverlay } from "./overlay";
import { isTrackpad } from "./wheel_kind";

const key = (name: string, flags: Partial<KeyEventLike> = {}): KeyEventLike => ({ key: name, ctrlKey: false, shiftKey: false, altKey: false, metaKey: false, ...flags });
const queue = () => new KeyQueue((name) => keyName(name, false, "Space"));

describe("the key queue", () => {
  it("no longer holds S once Ctrl is released before it, and shows it fading", () => {
    const keys = queue();
    keys.down(key("Control", { ctrlKey: true }), 0);
    keys.down(key("s", { ctrlKey: true }), 10);
    expect(keys.shown(20)).toEqual([{ name: "Ctrl", held: true, fading: false }, { name: "S", held: true, fading: false }]);
    keys.up(key("Control"));
    expect(keys.shown(30)).toEqual([{ name: "S", held: false, fading: true }]);
    expect(keys.idle()).toBe(true);
  });

  it("shows the newest ten of eleven keys, each once", () => {
    const keys = queue();
    const letters = "abcdefghijk".split("");
    letters.forEach((letter, i) => {
      keys.down(key(letter), i);
      keys.up(key(letter));
    });
    expect(keys.shown(20).map((k) => k.name)).toEqual(letters.slice(1).map((l) => l.toUpperCase()));
    keys.down(key("k"), 21);
    expect(keys.shown(22).map((k) => k.name).filter((n) => n === "K")).toHaveLength(1);
    expect(keys.shown(5000)).toEqual([{ name: "K", held: true, fading: false }]);
  });

  it.each([
    [" ", false, "Space"],
    ["Control", false, "Ctrl"],
    ["Control", true, "⌃"],
    ["Meta", true, "⌘"],
    ["ArrowLeft", false, "←"],
    ["Enter", false, "↵"],
    ["Escape", false, "Esc"],
    ["q", false, "Q"],
    ["F5", false, "F5"],
  ])("names %j (Mac %s) %s", (name, mac, shown) => {
    expect(keyName(name, mac, "Space")).toBe(shown);
  });
});

describe("wheel, labels and click targets", () => {
  it.each([
    [{ deltaX: 0, deltaY: 100, ctrlKey: false }, false],
    [{ deltaX: 0, deltaY: 3.5, ctrlKey: false }, true],
    [{ deltaX: 0, deltaY: 120, ctrlKey: true }, true],
    [{ deltaX: 10, deltaY: 20, ctrlKey: false }, true],
  ])("%j comes from a trackpad: %s", (event, trackpad) => {
    expect(isTrackpad(event)).toBe(trackpad);
  });

  it("cuts a 30-character label to 19 characters and an ellipsis", () => {
    const button = document.createElement("button");
    button.textContent = "A".repeat(30);
    expect(clickLabel(button, 20)).toBe(`${"A".repeat(19)}…`);
    expect(cut("short", 20)).toBe("short");
  });

  it("names a click by the element's title, else a menu row's main text without its key hint, else an ancestor", () => {
    document.body.innerHTML = `<div title="Plan"><div><span id="inner">x</span></div></div>
      <div role="menuitem" id="row"><svg></svg><span class="key-hint">Ctrl+S</span><span>Save</span></div>`;
    expect(clickLabel(document.getElementById("row"), 20)).toBe("Save");
    expect(clickLabel(document.getElementById("inner"), 20)).toBe("Plan");
  });

  it.each([
    ["de-CH", {}, "Rad"],
    ["pt-BR", {}, "Wheel"],
    ["fr", { strings: { wheel: "Roue" } }, "Roue"],
    ["it", { translations: { it: { wheel: "Ruota" } } }, "Ruota"],
  ])("reads the wheel label in %s", (language, overrides, text) => {
    expect(label("wheel", language, { strings: {}, translations: {}, ...overrides })).toBe(text);
  });
});

describe("the overlay in the page", () => {
  let overlay: InputOverlay | undefined;
  afterEach(() => overlay?.uninstall());

  it("shows the keys pressed as text, and is gone after uninstall", () => {
    overlay = new InputOverlay();
    overlay.install();
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "Shift", shiftKey: true }));
    document.dispatchEvent(new KeyboardEvent("keydown", { key: "<b>", shiftKey: true }));
    const panel = document.querySelector<HTMLElement>('.input-overlay-device[data-type="keyboard"]')!;
    expect(panel.hidden).toBe(false);
    expect([...panel.querySelectorAll(".input-overlay-key")].map((k) => k.textContent)).toEqual(["Shift", "<b>"]);
    expect(panel.querySelector("b")).toBeNull();
    overlay.uninstall();
    expect(document.querySelector(".input-overlay-container")).toBeNull();
  });

  it("cycles through the six positions", () => {
    overlay = new InputOverlay();
    const seen = Array.from({ length: 6 }, () => overlay!.cyclePosition());
    expect(seen).toEqual(["bottom-right", "bottom-left", "top-center", "top-right", "top-left", "bottom-center"]);
  });
});
