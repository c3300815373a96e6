// The colour dialog ("Color Selector"): the current colour with its hex field
// and the colour the dialog opened with (a click restores it), "No color" and,
// when allowed, "Unset"; sections "Web palette" (the CSS named colours in 40
// columns), "Custom" (saturation/brightness field, hue strip, R G B (A) and
// H S V sliders with number fields), "Bookmarked Colors" (star adds or
// removes the current colour; drag to reorder, drop on the bin or press it
// to delete the chosen bookmark) and "Used colors". Every change is reported
// at once; on close the bookmarks and the sections' open states go to the
// settings when they changed.
import { tr } from "../../platform/i18n/page_translator";
import { CSS_COLOR_NAMES } from "../../platform/core/css_colors";
import { openDialog, type ColorPicker } from "../../platform/ui/dialog";
import { iconSvg } from "../../platform/ui/icons";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { CollapsibleSection } from "./collapsible_section";
import { NumberInput } from "./number_input";
import { colorSwatch } from "./color_swatch";
import { byteColor, colorHex, hsvToRgb, readColorText, rgbToHsv, type Hsv } from "./color_model";

/** The settings (registered with the application settings) of the sections' open states. */
export const COLOR_DIALOG_SECTION_SETTINGS = {
  web: "colorDialogShowWebPalette",
  custom: "colorDialogShowCustomColor",
  bookmarks: "colorDialogShowUserPalette",
  used: "colorDialogShowUsedColors",
} as const;
export const FAVORITE_COLORS = "favorite-colors";

type SectionId = keyof typeof COLOR_DIALOG_SECTION_SETTINGS;

export interface UsedColors {
  stroke: readonly Rgba[];
  fill: readonly Rgba[];
}

/** Where the dialog keeps its bookmarks and the open states of its sections. */
export interface ColorDialogSettings {
  settings: SettingsRegistry;
  saveSettings?: () => void;
}

export interface ColorSelectorOptions extends ColorDialogSettings {
  /** The opening colour; undefined is "unset". */
  color: Rgba | undefined;
  allowTransparency?: boolean;
  allowUnset?: boolean;
  used?: UsedColors;
  onChange?(color: Rgba | undefined): void;
}

/** A waste bin: lid, handle, and a can with three ribs. */
const BIN_ICON = "M20 25h60M40 25v-8h20v8M28 25l5 60h34l5-60M43 38v36M57 38v36";

const text = (key: string, english: string) => tr(`color-selector/${key}`, english);

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, content?: string): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  made.className = className;
  if (content !== undefined) made.textContent = content;
  return made;
}

function swatchButton(color: Rgba, title: string, action: () => void): HTMLButtonElement {
  const button = element("button", "color-selector-swatch");
  button.type = "button";
  button.title = title;
  button.dataset.color = colorHex(color, true);
  button.append(colorSwatch(color));
  button.addEventListener("click", action);
  return button;
}

const clamp01 = (v: number) => Math.min(1, Math.max(0, v));

export class ColorSelector {
  readonly element: HTMLElement;
  private current: Rgba | undefined;
  /** Kept apart from the colour so that a grey or black keeps the hue the user set. */
  private hsv: Hsv;
  private readonly favorites: string[];
  private readonly openedFavorites: string;
  private chosenBookmark: number | undefined;
  private readonly sections = new Map<SectionId, CollapsibleSection>();
  private readonly refreshers: Array<() => void> = [];
  private readonly bookmarkList = element("div", "color-selector-bookmarks");
  private readonly currentSwatch = element("span", "color-selector-current");
  private readonly hexField = element("input", "color-selector-hex");
  private readonly star = element("button", "color-selector-star");

  constructor(private readonly options: ColorSelectorOptions) {
    this.current = options.color === undefined ? undefined : byteColor(options.color);
    this.hsv = rgbToHsv(this.current ?? { r: 1, g: 0, b: 0, a: 1 });
    this.favorites = options.settings.getStringList(FAVORITE_COLORS).slice();
    this.openedFavorites = JSON.stringify(this.favorites);
    this.element = element("div", "color-selector");
    this.element.append(this.header());
    this.element.append(this.section("web", text("web-palette", "Web palette"), this.webPalette()));
    this.element.append(this.section("custom", text("custom", "Custom"), this.custom()));
    this.element.append(this.section("bookmarks", text("bookmarks", "Bookmarked Colors"), this.bookmarks()));
    this.element.append(this.section("used", text("used", "Used colors"), this.usedColors()));
    this.refresh();
  }

  get color(): Rgba | undefined {
    return this.current;
  }

  /** Writes the bookmarks and the sections' open states to the settings when they changed, then saves them. */
  close(): void {
    const settings = this.options.settings;
    let changed = false;
    for (const [id, section] of this.sections) {
      const key = COLOR_DIALOG_SECTION_SETTINGS[id];
      if (settings.getBoolean(key) === section.open) continue;
      settings.setBoolean(key, section.open);
      changed = true;
    }
    if (JSON.stringify(this.favorites) !== this.openedFavorites) {
      settings.setStringList(FAVORITE_COLORS, this.favorites);
      changed = true;
    }
    if (!changed) return;
    settings.notifyListeners();
    this.options.saveSettings?.();
  }

  /** Takes a colour (undefined: unset) and reports it. */
  setColor(color: Rgba | undefined, fromHsv = false): void {
    this.current = color === undefined ? undefined : byteColor(color);
    if (this.current !== undefined && !fromHsv) {
      const hsv = rgbToHsv(this.current);
      this.hsv = { h: hsv.s === 0 || hsv.v === 0 ? this.hsv.h : hsv.h, s: hsv.v === 0 ? this.hsv.s : hsv.s, v: hsv.v };
    }
    this.refresh();
    this.options.onChange?.(this.current);
  }

  private get alphaAllowed(): boolean {
    return this.options.allowTransparency === true;
  }

  private section(id: SectionId, title: string, body: HTMLElement): HTMLElement {
    const section = new CollapsibleSection(title, { open: this.options.settings.getBoolean(COLOR_DIALOG_SECTION_SETTINGS[id]), id: `color-selector-${id}` });
    section.body.append(body);
    this.sections.set(id, section);
    return section.element;
  }

  private header(): HTMLElement {
    const row = element("div", "color-selector-header");
    this.hexField.type = "text";
    this.hexField.spellcheck = false;
    this.hexField.maxLength = 32;
    this.hexField.title = text("hex", "Color as hex digits or a CSS name");
    this.hexField.addEventListener("change", () => {
      const typed = readColorText(this.hexField.value);
      if (typed === undefined) this.refresh();
      else this.setColor(this.alphaAllowed ? typed : { ...typed, a: 1 });
    });
    const opening = this.options.color;
    const original = element("button", "color-selector-original");
    original.type = "button";
    original.title = text("restore", "Back to the color the dialog opened with");
    original.append(colorSwatch(opening, "generic", 24));
    original.addEventListener("click", () => this.setColor(opening));
    const none = element("button", "color-selector-no-color", text("no-color", "No color"));
    none.type = "button";
    none.addEventListener("click", () => this.setColor({ ...(this.current ?? { r: 0, g: 0, b: 0 }), a: 0 }));
    row.append(this.currentSwatch, this.hexField, original, none);
    if (this.options.allowUnset === true) {
      const unset = element("button", "color-selector-unset", text("unset", "Unset"));
      unset.type = "button";
      unset.addEventListener("click", () => this.setColor(undefined));
      row.append(unset);
    }
    return row;
  }

  private webPalette(): HTMLElement {
    const grid = element("div", "color-selector-web-palette");
    grid.style.gridTemplateColumns = "repeat(40, 1fr)";
    for (const [name, hex] of CSS_COLOR_NAMES) {
      const color = readColorText(hex)!;
      grid.append(swatchButton(color, name, () => this.setColor(color)));
    }
    return grid;
  }

  private custom(): HTMLElement {
    const body = element("div", "color-selector-custom");
    const field = element("div", "color-selector-sv-field");
    field.tabIndex = 0;
    field.title = text("sv-field", "Saturation and brightness");
    const fieldMark = element("span", "color-selector-sv-mark");
    field.append(fieldMark);
    const strip = element("div", "color-selector-hue-strip");
    strip.tabIndex = 0;
    strip.title = text("hue-strip", "Hue");
    const stripMark = element("span", "color-selector-hue-mark");
    strip.append(stripMark);
    const setHsv = (next: Partial<Hsv>) => {
      this.hsv = { ...this.hsv, ...next };
      this.setColor(hsvToRgb(this.hsv, this.current?.a ?? 1), true);
    };
    const drag = (target: HTMLElement, at: (x: number, y: number) => void) => {
      const move = (event: PointerEvent) => {
        const box = target.getBoundingClientRect();
        at(clamp01((event.clientX - box.left) / Math.max(1, box.width)), clamp01((event.clientY - box.top) / Math.max(1, box.height)));
      };
      target.addEventListener("pointerdown", (event) => {
        target.setPointerCapture?.(event.pointerId);
        move(event);
        const stop = () => {
          target.removeEventListener("pointermove", move);
          target.removeEventListener("pointerup", stop);
        };
        target.addEventListener("pointermove", move);
        target.addEventListener("pointerup", stop);
      });
    };
    drag(field, (x, y) => setHsv({ s: x, v: 1 - y }));
    drag(strip, (_x, y) => setHsv({ h: y }));
    const step = 1 / 256;
    field.addEventListener("keydown", (event) => {
      const moves: Record<string, Partial<Hsv>> = {
        ArrowLeft: { s: clamp01(this.hsv.s - step) },
        ArrowRight: { s: clamp01(this.hsv.s + step) },
        ArrowUp: { v: clamp01(this.hsv.v + step) },
        ArrowDown: { v: clamp01(this.hsv.v - step) },
      };
      const move = moves[event.key];
      if (move === undefined) return;
      event.preventDefault();
      setHsv(move);
    });
    strip.addEventListener("keydown", (event) => {
      if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
      event.preventDefault();
      setHsv({ h: clamp01(this.hsv.h + (event.key === "ArrowDown" ? step : -step)) });
    });
    this.refreshers.push(() => {
      field.style.background = `linear-gradient(to top, #000, transparent), linear-gradient(to right, #fff, transparent), ${colorHex(hsvToRgb({ h: this.hsv.h, s: 1, v: 1 }), false)}`;
      fieldMark.style.left = `${this.hsv.s * 100}%`;
      fieldMark.style.top = `${(1 - this.hsv.v) * 100}%`;
      stripMark.style.top = `${this.hsv.h * 100}%`;
    });
    const pickers = element("div", "color-selector-pickers");
    pickers.append(field, strip);
    const sliders = element("div", "color-selector-sliders");
    const slider = (label: string, maximum: number, get: () => number, set: (value: number) => void) => {
      const row = element("label", "color-selector-slider");
      const range = element("input", "color-selector-range");
      range.type = "range";
      range.min = "0";
      range.max = String(maximum);
      range.step = "1";
      range.dataset.channel = label;
      const number = new NumberInput({ value: get(), minimum: 0, maximum, decimals: 0, onChange: set });
      range.addEventListener("input", () => set(Number(range.value)));
      row.append(element("span", "color-selector-slider-label", label), range, number.element);
      this.refreshers.push(() => {
        range.value = String(Math.round(get()));
        number.set(Math.round(get()));
      });
      sliders.append(row);
    };
    const channel = (name: "r" | "g" | "b" | "a") => ({
      get: () => Math.round((this.current?.[name] ?? 0) * 255),
      set: (value: number) => this.setColor({ ...(this.current ?? { r: 0, g: 0, b: 0, a: 1 }), [name]: value / 255 }),
    });
    const rgba: Array<["r" | "g" | "b" | "a", string, string]> = [
      ["r", "red", "R"],
      ["g", "green", "G"],
      ["b", "blue", "B"],
    ];
    if (this.alphaAllowed) rgba.push(["a", "alpha", "A"]);
    for (const [name, key, english] of rgba) {
      const { get, set } = channel(name);
      slider(text(key, english), 255, get, set);
    }
    slider(text("hue", "H"), 360, () => this.hsv.h * 360, (value) => setHsv({ h: value / 360 }));
    slider(text("saturation", "S"), 100, () => this.hsv.s * 100, (value) => setHsv({ s: value / 100 }));
    slider(text("value", "V"), 100, () => this.hsv.v * 100, (value) => setHsv({ v: value / 100 }));
    body.append(pickers, sliders);
    return body;
  }

  private bookmarks(): HTMLElement {
    const body = element("div", "color-selector-bookmark-section");
    this.star.type = "button";
    this.star.textContent = "★";
    this.star.addEventListener("click", () => {
      if (this.current === undefined) return;
      const hex = colorHex(this.current, true);
      const at = this.favorites.indexOf(hex);
      if (at >= 0) this.favorites.splice(at, 1);
      else this.favorites.push(hex);
      this.chosenBookmark = undefined;
      this.refresh();
    });
    const bin = element("button", "color-selector-bin");
    bin.append(iconSvg(BIN_ICON, { width: 14, height: 14, strokeWidth: 8 }));
    bin.type = "button";
    bin.title = text("bin", "Delete the chosen bookmark (or drop one here)");
    const remove = (index: number | undefined) => {
      if (index === undefined || index >= this.favorites.length) return;
      this.favorites.splice(index, 1);
      this.chosenBookmark = undefined;
      this.refresh();
    };
    bin.addEventListener("click", () => remove(this.chosenBookmark));
    bin.addEventListener("dragover", (event) => event.preventDefault());
    bin.addEventListener("drop", (event) => {
      event.preventDefault();
      remove(Number(event.dataTransfer?.getData("text/plain")));
    });
    this.bookmarkList.addEventListener("dragover", (event) => event.preventDefault());
    this.bookmarkList.addEventListener("drop", (event) => {
      event.preventDefault();
      const from = Number(event.dataTransfer?.getData("text/plain"));
      const target = (event.target as Element | null)?.closest<HTMLElement>(".color-selector-swatch");
      const to = target?.dataset.index === undefined ? this.favorites.length - 1 : Number(target.dataset.index);
      this.moveBookmark(from, to);
    });
    const tools = element("div", "color-selector-bookmark-tools");
    tools.append(this.star, bin);
    body.append(tools, this.bookmarkList);
    return body;
  }

  /** Moves the bookmark at `from` to the place `to`. */
  moveBookmark(from: number, to: number): void {
    if (!Number.isInteger(from) || from < 0 || from >= this.favorites.length || from === to) return;
    const [moved] = this.favorites.splice(from, 1);
    this.favorites.splice(Math.min(Math.max(0, to), this.favorites.length), 0, moved!);
    this.chosenBookmark = undefined;
    this.refresh();
  }

  /** The bookmarked colours as hex texts, in their order. */
  get bookmarked(): readonly string[] {
    return this.favorites;
  }

  private showBookmarks(): void {
    const buttons = this.favorites.flatMap((hex, index) => {
      const color = readColorText(hex);
      if (color === undefined) return [];
      const button = swatchButton(color, hex, () => {
        this.chosenBookmark = index;
        this.setColor(color);
      });
      button.dataset.index = String(index);
      button.draggable = true;
      button.classList.toggle("chosen", index === this.chosenBookmark);
      button.addEventListener("dragstart", (event) => event.dataTransfer?.setData("text/plain", String(index)));
      return [button];
    });
    this.bookmarkList.replaceChildren(...buttons);
  }

  private usedColors(): HTMLElement {
    const body = element("div", "color-selector-used");
    const row = (key: string, english: string, hintKey: string, hint: string, colors: readonly Rgba[]) => {
      const line = element("div", "color-selector-used-row");
      const label = element("span", "color-selector-used-label", text(key, english));
      label.title = text(hintKey, hint);
      const swatches = element("div", "color-selector-used-swatches");
      for (const color of colors) swatches.append(swatchButton(color, colorHex(color, this.alphaAllowed), () => this.setColor(color)));
      line.append(label, swatches);
      return line;
    };
    const used = this.options.used ?? { stroke: [], fill: [] };
    body.append(
      row("stroke-colors", "Stroke colors", "stroke-colors-hint", "Colors used for lines", used.stroke),
      row("fill-colors", "Fill colors", "fill-colors-hint", "Colors used for filled objects", used.fill),
    );
    return body;
  }

  private refresh(): void {
    this.currentSwatch.replaceChildren(colorSwatch(this.current, "generic", 24));
    if (this.hexField.ownerDocument.activeElement !== this.hexField || this.current === undefined) this.hexField.value = this.current === undefined ? "" : colorHex(this.current, this.alphaAllowed);
    this.hexField.placeholder = this.current === undefined ? text("unset", "Unset") : "";
    for (const refresh of this.refreshers) refresh();
    const bookmarked = this.current !== undefined && this.favorites.includes(colorHex(this.current, true));
    this.star.classList.toggle("on", bookmarked);
    this.star.title = bookmarked ? text("unbookmark", "Remove this color from the bookmarks") : text("bookmark", "Bookmark this color");
    this.showBookmarks();
  }
}

export interface ColorDialogResult {
  /** false when the dialog was cancelled. */
  accepted: boolean;
  color: Rgba | undefined;
}

/** Opens the "Color Selector" dialog; changes are reported through `onChange` as they happen. */
export async function openColorDialog(options: ColorSelectorOptions, title = tr("color-selector/title", "Color Selector")): Promise<ColorDialogResult> {
  const selector = new ColorSelector(options);
  const result = await openDialog(title, selector.element, ["CLOSE", "OK"]);
  selector.close();
  return { accepted: result === "OK", color: selector.color };
}

/**
 * The colour-picking hook over this dialog, for the layers below it: the
 * request's colour opens the dialog, OK answers the shown colour ("Unset" is
 * not offered, so there always is one).
 */
export function dialogColorPicker(settings: ColorDialogSettings, used?: () => UsedColors): ColorPicker {
  return async ({ title, color, allowTransparency }) => {
    const result = await openColorDialog({ ...settings, color, allowTransparency, ...(used ? { used: used() } : {}) }, title);
    return result.accepted ? result.color : undefined;
  };
}
