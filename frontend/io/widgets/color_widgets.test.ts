// @vitest-environment happy-dom
// The colour widgets: HSV arithmetic, typed colour texts, the swatch styles,
// and the colour dialog's palette, hex field, "No color", "Unset",
// bookmarks, keyboard steps and the settings it writes on close.
import { afterEach, describe, expect, it } from "vitest";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { registerApplicationSettings } from "../../platform/settings/application_settings";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { colorHex, hsvToRgb, readColorText, rgbToHsv } from "./color_model";
import { colorSwatch, type SwatchStyle } from "./color_swatch";
import { ColorSelector, FAVORITE_COLORS } from "./color_dialog";
import { ColorButton } from "./color_button";
import { closeAllDialogs } from "../../testing/close_dialogs";

const rgba = (r: number, g: number, b: number, a = 255): Rgba => ({ r: r / 255, g: g / 255, b: b / 255, a: a / 255 });
const flush = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
};

function settings(): { registry: SettingsRegistry } {
  const registry = new SettingsRegistry();
  registerApplicationSettings(registry, { platform: "linux" });
  return { registry };
}

afterEach(async () => {
  await closeAllDialogs();
  document.body.replaceChildren();
});

describe("colour arithmetic", () => {
  it.each([
    ["red", rgba(255, 0, 0), { h: 0, s: 1, v: 1 }],
    ["lime", rgba(0, 255, 0), { h: 1 / 3, s: 1, v: 1 }],
    ["blue", rgba(0, 0, 255), { h: 2 / 3, s: 1, v: 1 }],
    ["grey", rgba(128, 128, 128), { h: 0, s: 0, v: 128 / 255 }],
    ["black", rgba(0, 0, 0), { h: 0, s: 0, v: 0 }],
  ])("%s to HSV and back", (_name, color, hsv) => {
    const got = rgbToHsv(color);
    expect([got.h, got.s, got.v].map((v) => +v.toFixed(6))).toEqual([hsv.h, hsv.s, hsv.v].map((v) => +v.toFixed(6)));
    const back = hsvToRgb(got);
    expect(colorHex(back, false)).toBe(colorHex(color, false));
  });

  it.each([
    ["#ff8000", "#ff8000ff"],
    ["FF8000", "#ff8000ff"],
    ["#f80", "#ff8800ff"],
    ["#11223344", "#11223344"],
    [" RebeccaPurple ", "#663399ff"],
    ["cornflowerblue", "#6495edff"],
    ["#12", undefined],
    ["notacolour", undefined],
  ])("the text %j reads as %s", (text, hex) => {
    const color = readColorText(text);
    expect(color === undefined ? undefined : colorHex(color, true)).toBe(hex);
  });
});

describe("colour swatch", () => {
  it.each<[SwatchStyle, string]>([
    ["generic", "rect"],
    ["line", "line"],
    ["fill", "rect"],
    ["text", "text"],
    ["text-background", "text"],
  ])("the %s style draws a %s and no checkerboard for an opaque colour", (style, shape) => {
    const svg = colorSwatch(rgba(10, 20, 30), style);
    expect(svg.querySelector(shape)).not.toBeNull();
    expect(svg.querySelector(".color-swatch-checkerboard")).toBeNull();
    expect(svg.dataset.color).toBe("#0a141eff");
  });

  it("a transparent colour lies on a checkerboard; unset is a crossed-out sign", () => {
    expect(colorSwatch(rgba(10, 20, 30, 128)).querySelector(".color-swatch-checkerboard")).not.toBeNull();
    const unset = colorSwatch(undefined);
    expect(unset.querySelector(".color-swatch-unset line")).not.toBeNull();
    expect(unset.dataset.color).toBe("unset");
  });
});

describe("colour dialog", () => {
  const open = (color: Rgba | undefined, more: Partial<ConstructorParameters<typeof ColorSelector>[0]> = {}) => {
    const { registry } = settings();
    const changes: Array<Rgba | undefined> = [];
    let saves = 0;
    const selector = new ColorSelector({ color, settings: registry, saveSettings: () => void saves++, onChange: (c) => changes.push(c), ...more });
    document.body.append(selector.element);
    const q = <T extends HTMLElement>(selector: string) => document.querySelector<T>(selector)!;
    return { selector, registry, changes, saves: () => saves, q };
  };

  it("lists the 148 named colours in 40 columns; a click takes one and reports it", () => {
    const { selector, changes, q } = open(rgba(0, 0, 0));
    const swatches = document.querySelectorAll("#color-selector-web .color-selector-swatch");
    expect(swatches.length).toBe(148);
    expect(q(".color-selector-web-palette").style.gridTemplateColumns).toBe("repeat(40, 1fr)");
    q<HTMLButtonElement>('#color-selector-web [title="tomato"]').click();
    expect(colorHex(selector.color!, true)).toBe("#ff6347ff");
    expect(changes.map((c) => colorHex(c!, true))).toEqual(["#ff6347ff"]);
    expect(q<HTMLInputElement>(".color-selector-hex").value).toBe("#ff6347");
  });

  it.each([
    ["a name", "navy", false, "#000080ff"],
    ["8 digits without transparency drop the alpha", "#10203040", false, "#102030ff"],
    ["8 digits with transparency", "#10203040", true, "#10203040"],
    ["nonsense keeps the colour", "blurp", false, "#ffffffff"],
  ])("the hex field reads %s", (_name, typed, allowTransparency, hex) => {
    const { selector, q } = open(rgba(255, 255, 255), { allowTransparency });
    const field = q<HTMLInputElement>(".color-selector-hex");
    field.value = typed;
    field.dispatchEvent(new Event("change"));
    expect(colorHex(selector.color!, true)).toBe(hex);
    expect(field.value).toBe(colorHex(selector.color!, allowTransparency));
  });

  it("No color sets alpha 0; Unset (only when allowed) clears; the opening swatch restores", () => {
    const { selector, changes, q } = open(rgba(1, 2, 3));
    expect(document.querySelector(".color-selector-unset")).toBeNull();
    q<HTMLButtonElement>(".color-selector-no-color").click();
    expect(colorHex(selector.color!, true)).toBe("#01020300");
    q<HTMLButtonElement>(".color-selector-original").click();
    expect(colorHex(selector.color!, true)).toBe("#010203ff");
    expect(changes.length).toBe(2);
    document.body.replaceChildren();
    const unsettable = open(rgba(1, 2, 3), { allowUnset: true });
    unsettable.q<HTMLButtonElement>(".color-selector-unset").click();
    expect(unsettable.selector.color).toBeUndefined();
    expect(unsettable.changes).toEqual([undefined]);
  });

  it("the alpha slider shows only with transparency; sliders and number fields set channels", () => {
    const plain = open(rgba(0, 0, 0));
    expect(document.querySelector('[data-channel="A"]')).toBeNull();
    const red = plain.q<HTMLInputElement>('[data-channel="R"]');
    red.value = "200";
    red.dispatchEvent(new Event("input"));
    expect(colorHex(plain.selector.color!, false)).toBe("#c80000");
    document.body.replaceChildren();
    const { selector, q } = open(rgba(0, 0, 0), { allowTransparency: true });
    const alphaField = q('[data-channel="A"]').parentElement!.querySelector<HTMLInputElement>(".number-input input")!;
    alphaField.value = "128";
    alphaField.dispatchEvent(new Event("change"));
    expect(colorHex(selector.color!, true)).toBe("#00000080");
  });

  it("arrow keys move the saturation/brightness field by 1/256; black keeps the hue that was set", () => {
    const { selector, q } = open(rgba(255, 0, 0));
    const field = q(".color-selector-sv-field");
    for (let i = 0; i < 128; i++) field.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowDown" }));
    expect(colorHex(selector.color!, false)).toBe("#800000");
    const hue = q('[data-channel="H"]') as HTMLInputElement;
    hue.value = "120";
    hue.dispatchEvent(new Event("input"));
    expect(colorHex(selector.color!, false)).toBe("#008000");
    const v = q('[data-channel="V"]') as HTMLInputElement;
    v.value = "0";
    v.dispatchEvent(new Event("input"));
    v.value = "100";
    v.dispatchEvent(new Event("input"));
    expect(colorHex(selector.color!, false)).toBe("#00ff00");
  });

  it("the star bookmarks and un-bookmarks; the bin deletes the chosen one; reordering moves; close writes and saves only on change", () => {
    const { selector, registry, saves, q } = open(rgba(255, 0, 0));
    const star = q<HTMLButtonElement>(".color-selector-star");
    star.click();
    q<HTMLButtonElement>('#color-selector-web [title="navy"]').click();
    star.click();
    q<HTMLButtonElement>('#color-selector-web [title="gold"]').click();
    star.click();
    expect(selector.bookmarked).toEqual(["#ff0000ff", "#000080ff", "#ffd700ff"]);
    star.click();
    expect(selector.bookmarked).toEqual(["#ff0000ff", "#000080ff"]);
    selector.moveBookmark(1, 0);
    expect(selector.bookmarked).toEqual(["#000080ff", "#ff0000ff"]);
    q<HTMLButtonElement>('.color-selector-bookmarks [data-index="1"]').click();
    expect(colorHex(selector.color!, true)).toBe("#ff0000ff");
    q<HTMLButtonElement>(".color-selector-bin").click();
    expect(selector.bookmarked).toEqual(["#000080ff"]);
    q<HTMLElement>("#color-selector-used .collapsible-section-header").click();
    selector.close();
    expect(registry.getStringList(FAVORITE_COLORS)).toEqual(["#000080ff"]);
    expect(registry.getBoolean("colorDialogShowUsedColors")).toBe(false);
    expect(saves()).toBe(1);
    const again = new ColorSelector({ color: undefined, settings: registry, saveSettings: () => expect.unreachable() });
    expect(again.bookmarked).toEqual(["#000080ff"]);
    expect(again.element.querySelector("#color-selector-used .collapsible-section-body")!.hasAttribute("hidden")).toBe(true);
    again.close();
  });

  it("shows the used stroke and fill colours it is given", () => {
    const { selector, q } = open(rgba(0, 0, 0), { used: { stroke: [rgba(1, 1, 1)], fill: [rgba(2, 2, 2), rgba(3, 3, 3)] } });
    const rows = document.querySelectorAll(".color-selector-used-row");
    expect([...rows].map((row) => row.querySelectorAll(".color-selector-swatch").length)).toEqual([1, 2]);
    expect(rows[0]!.querySelector<HTMLElement>(".color-selector-used-label")!.title).toBe("Colors used for lines");
    rows[1]!.querySelectorAll<HTMLButtonElement>(".color-selector-swatch")[1]!.click();
    expect(colorHex(selector.color!, false)).toBe("#030303");
    expect(q(".color-selector-current").querySelector("svg")!.dataset.color).toBe("#030303ff");
  });
});

describe("colour button", () => {
  it("opens the colour dialog, follows its changes, and goes back to its colour on cancel", async () => {
    const { registry } = settings();
    const reported: string[] = [];
    const button = new ColorButton({ color: rgba(255, 0, 0), settings: registry, onChange: (c) => reported.push(colorHex(c!, false)) });
    document.body.append(button.element);
    expect(button.element.dataset.color).toBe("#ff0000ff");
    button.element.click();
    await flush();
    expect(openDialogCount()).toBe(1);
    document.querySelector<HTMLButtonElement>('#color-selector-web [title="navy"]')!.click();
    expect(button.element.dataset.color).toBe("#000080ff");
    await closeTopDialog("CLOSE");
    await flush();
    expect(button.color && colorHex(button.color, false)).toBe("#ff0000");
    expect(reported).toEqual(["#000080", "#ff0000"]);
    button.element.click();
    await flush();
    document.querySelector<HTMLButtonElement>('#color-selector-web [title="gold"]')!.click();
    await closeTopDialog("OK");
    await flush();
    expect(button.color && colorHex(button.color, false)).toBe("#ffd700");
  });
});
