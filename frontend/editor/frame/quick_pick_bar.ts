// The quick-pick bar: one 50-px cell per track piece of the activated
// libraries, the archive toggle and the scroll buttons. A click makes a piece
// the insert template; dragging a cell out drops the piece into the plan;
// hovering tells the piece's data; the wheel and (optionally) dragging scroll.
import { tr } from "../../platform/i18n/page_translator";
import { PanelTexts } from "../../platform/i18n/panel_texts";
import { iconSvg, ICON_PATHS } from "../../platform/ui/icons";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { QUICK_PICK_DRAG_SCROLL, QUICK_PICK_VERTICAL_SCROLL, SHOW_DISCONTINUED } from "./frame_settings";
import { pieceOutline } from "./piece_outline";
import { quickPickItems, typeText, type QuickPickItem, type QuickPickSource } from "./quick_pick_items";

export const CELL_PIXELS = 50;
const DRAG_START_PIXELS = 5;
const SWIPE_PIXELS = 10;
const ARCHIVE_ICON = "M15 25h70v15H15zM20 40h60v40H20zM40 52h20";

export interface QuickPickOptions {
  settings: SettingsRegistry;
  sources: () => readonly QuickPickSource[];
  /** The piece became the insert template (undefined clears it). */
  templateChanged: (item: QuickPickItem | undefined) => void;
  /** A press on a cell moved far enough to drag the piece out. */
  dragOut: (item: QuickPickItem, event: PointerEvent, image: HTMLCanvasElement | undefined) => void;
  /** A click on a cell made its piece the template. */
  picked?: (item: QuickPickItem) => void;
  saveSettings?: () => void;
}

interface Press {
  item: QuickPickItem;
  x: number;
  y: number;
  touch: boolean;
  scrolling: boolean;
  scrollStart: number;
}

function cssColor(element: Element, name: string, fallback: string): string {
  const value = getComputedStyle(element).getPropertyValue(name).trim();
  return value === "" ? fallback : value;
}

export class QuickPickBar {
  readonly element: HTMLElement;
  readonly cells: HTMLElement;
  private items: QuickPickItem[] = [];
  private search = "";
  private kinds: ReadonlySet<string> | undefined;
  private template: QuickPickItem | undefined;
  private hovered: QuickPickItem | undefined;
  private press: Press | undefined;
  private readonly bubble: HTMLElement;
  private readonly archive: HTMLElement;
  private readonly texts = new PanelTexts();

  constructor(private readonly options: QuickPickOptions) {
    this.element = document.createElement("div");
    this.element.className = "quickpick-bar";
    Object.assign(this.element.style, { position: "relative", display: "flex", height: `${CELL_PIXELS}px` });
    this.archive = this.control("quick-pick-archive", ARCHIVE_ICON, "quick-pick/archive", "Show discontinued elements", () => {
      const settings = options.settings;
      settings.setBoolean(SHOW_DISCONTINUED, !settings.getBoolean(SHOW_DISCONTINUED));
      options.saveSettings?.();
      this.rebuild();
    });
    const left = this.control("quick-pick-scroll-left", "M62 22 L34 50 L62 78", "quick-pick/scroll-left", "Scroll left", () => this.scrollBy(-CELL_PIXELS));
    const right = this.control("quick-pick-scroll-right", ICON_PATHS["arrow-right"], "quick-pick/scroll-right", "Scroll right", () => this.scrollBy(CELL_PIXELS));
    this.cells = document.createElement("div");
    this.cells.className = "quick-pick-cells";
    Object.assign(this.cells.style, { flex: "1", display: "flex", overflow: "hidden" });
    this.bubble = document.createElement("div");
    this.bubble.className = "quick-pick-bubble";
    this.bubble.hidden = true;
    this.element.append(this.archive, left, this.cells, right, this.bubble);
    this.cells.addEventListener("wheel", (event) => this.wheel(event), { passive: false });
  }

  private control(className: string, icon: string, key: string, hint: string, action: () => void): HTMLElement {
    const button = document.createElement("button");
    button.type = "button";
    button.className = `quick-pick-control ${className}`;
    this.texts.set(() => (button.title = tr(key, hint)));
    button.append(iconSvg(icon));
    button.addEventListener("click", action);
    return button;
  }

  /** The shown pieces in order. */
  shownItems(): readonly QuickPickItem[] {
    return this.items;
  }

  insertTemplate(): QuickPickItem | undefined {
    return this.template;
  }

  setSearch(text: string): void {
    this.search = text;
    this.rebuild();
  }

  /** The kinds the rail-type filter shows. */
  setKinds(kinds: ReadonlySet<string>): void {
    this.kinds = new Set(kinds);
    this.rebuild();
  }

  /** Makes a piece the insert template (and redraws the cells). */
  setTemplate(item: QuickPickItem | undefined): void {
    this.template = item;
    this.options.templateChanged(item);
    this.paintAll();
  }

  /** The piece of a library by name as the template (Alt+right-click on a placed piece). */
  setTemplateByName(moduleName: string, railName: string): boolean {
    const item = this.items.find((i) => i.moduleName === moduleName && i.rail.id === railName);
    if (item === undefined) return false;
    this.setTemplate(item);
    return true;
  }

  /** Reads the content again: libraries, status filter and search. */
  /** Sets the controls' texts again in the page language and rebuilds the cells with theirs. */
  relabel(): void {
    this.texts.relabel();
    this.rebuild();
  }

  rebuild(): void {
    const showDiscontinued = this.options.settings.getBoolean(SHOW_DISCONTINUED);
    this.archive.classList.toggle("selected", showDiscontinued);
    this.items = quickPickItems(this.options.sources(), { showDiscontinued, search: this.search, ...(this.kinds ? { kinds: this.kinds } : {}) });
    if (this.template !== undefined && !this.items.some((i) => i.moduleName === this.template!.moduleName && i.rail === this.template!.rail)) this.template = undefined;
    this.cells.replaceChildren(...this.items.map((item) => this.cell(item)));
    this.paintAll();
  }

  private cell(item: QuickPickItem): HTMLCanvasElement {
    const canvas = document.createElement("canvas");
    canvas.className = "quick-pick-cell";
    canvas.dataset.module = item.moduleName;
    canvas.dataset.rail = item.rail.id;
    Object.assign(canvas.style, { flex: "none", width: `${CELL_PIXELS}px`, height: `${CELL_PIXELS}px` });
    canvas.addEventListener("pointerenter", () => this.hover(item, canvas));
    canvas.addEventListener("pointerleave", () => this.hover(undefined, canvas));
    canvas.addEventListener("pointerdown", (event) => this.pointerDown(item, event));
    canvas.addEventListener("pointermove", (event) => this.pointerMove(canvas, event));
    canvas.addEventListener("pointerup", () => this.pointerUp());
    canvas.addEventListener("pointercancel", () => (this.press = undefined));
    return canvas;
  }

  private paintAll(): void {
    this.items.forEach((item, i) => {
      const canvas = this.cells.children[i];
      if (canvas instanceof HTMLCanvasElement) this.paint(item, canvas);
    });
  }

  private paint(item: QuickPickItem, canvas: HTMLCanvasElement): void {
    const scale = typeof window !== "undefined" ? window.devicePixelRatio || 1 : 1;
    const size = Math.round(CELL_PIXELS * scale);
    if (canvas.width !== size) canvas.width = size;
    if (canvas.height !== size) canvas.height = size;
    const context = canvas.getContext("2d");
    if (context === null) return;
    const background = item === this.template ? "--default-selected-background-color" : item === this.hovered ? "--default-hover-background-color" : "--default-background-color";
    context.fillStyle = cssColor(this.element, background, "#ffffff");
    context.fillRect(0, 0, size, size);
    const foreground = cssColor(this.element, "--color-foreground", "#222222");
    const outline = pieceOutline(item.moduleName, item.rail, Math.round(size * 0.6), foreground);
    if (outline !== undefined) context.drawImage(outline, size * 0.2, size * 0.2);
    context.fillStyle = foreground;
    context.textAlign = "center";
    context.font = `${10 * scale}px sans-serif`;
    context.textBaseline = "bottom";
    context.fillText(item.rail.displayName().split(" ")[0] ?? "", size / 2, size - scale, size);
    if (item.badge !== "") {
      context.font = `${9 * scale}px sans-serif`;
      context.textBaseline = "top";
      context.fillText(item.badge, size / 2, scale, size);
    }
  }

  /** The piece's picture for the drag image. */
  picture(item: QuickPickItem): HTMLCanvasElement | undefined {
    return pieceOutline(item.moduleName, item.rail, 100, cssColor(this.element, "--color-foreground", "#222222"));
  }

  private hover(item: QuickPickItem | undefined, canvas: HTMLCanvasElement): void {
    this.hovered = item;
    this.paintAll();
    if (item === undefined) {
      this.bubble.hidden = true;
      return;
    }
    const { rail } = item;
    const info = rail.info();
    const lines = [tr(`quick-pick/type/${typeText(rail)}`, typeText(rail)), `${tr("quick-pick/material", "Material: ")}${info.trackMaterial}`];
    if (info.radius) lines.push(`${tr("quick-pick/radius", "Radius: ")}${info.radius}`);
    if (info.length) lines.push(`${tr("quick-pick/length", "Length: ")}${info.length}`);
    if (info.angle) lines.push(`${tr("quick-pick/angle", "Angle: ")}${info.angle}°`);
    if (info.remark) lines.push(`${tr("quick-pick/remark", "Remark: ")}${info.remark}`);
    const title = document.createElement("div");
    title.className = "quick-pick-bubble-title";
    title.textContent = rail.displayName();
    this.bubble.replaceChildren(title, ...lines.map((line) => Object.assign(document.createElement("div"), { textContent: line })));
    const rect = canvas.getBoundingClientRect();
    const host = this.element.getBoundingClientRect();
    this.bubble.style.left = `${rect.left - host.left}px`;
    this.bubble.style.top = `${rect.bottom - host.top + 4}px`;
    this.bubble.hidden = false;
  }

  private pointerDown(item: QuickPickItem, event: PointerEvent): void {
    if (event.button !== 0) return;
    event.preventDefault();
    // The cell keeps the pointer: a fast move leaves it before the drag threshold, and the
    // release may come anywhere; without the capture the press would hang on to the next one.
    const cell = event.currentTarget;
    if (cell instanceof Element) {
      try {
        cell.setPointerCapture(event.pointerId);
      } catch {
        // A pointer that is gone already: its release ends the press as well.
      }
    }
    this.press = { item, x: event.clientX, y: event.clientY, touch: event.pointerType === "touch", scrolling: false, scrollStart: this.cells.scrollLeft };
  }

  private pointerMove(canvas: HTMLCanvasElement, event: PointerEvent): void {
    const press = this.press;
    if (press === undefined) return;
    const dx = event.clientX - press.x;
    const dy = event.clientY - press.y;
    if (press.scrolling) {
      this.cells.scrollLeft = press.scrollStart - dx;
      return;
    }
    if (press.touch) {
      if (Math.abs(dx) > SWIPE_PIXELS) this.startDragOut(press, event, canvas);
      return;
    }
    if (Math.hypot(dx, dy) <= DRAG_START_PIXELS) return;
    if (this.options.settings.getBoolean(QUICK_PICK_DRAG_SCROLL) && Math.abs(dx) > Math.abs(dy)) {
      press.scrolling = true;
      this.cells.scrollLeft = press.scrollStart - dx;
      return;
    }
    this.startDragOut(press, event, canvas);
  }

  private startDragOut(press: Press, event: PointerEvent, canvas: HTMLCanvasElement): void {
    this.press = undefined;
    this.hover(undefined, canvas);
    this.options.dragOut(press.item, event, this.picture(press.item));
  }

  private pointerUp(): void {
    const press = this.press;
    this.press = undefined;
    if (press === undefined || press.scrolling) return;
    this.setTemplate(press.item);
    this.options.picked?.(press.item);
  }

  private wheel(event: WheelEvent): void {
    const horizontal = event.deltaX !== 0 ? event.deltaX : event.shiftKey ? event.deltaY : 0;
    const vertical = horizontal === 0 && this.options.settings.getBoolean(QUICK_PICK_VERTICAL_SCROLL) ? event.deltaY : 0;
    const delta = horizontal !== 0 ? horizontal : vertical;
    if (delta === 0) return;
    event.preventDefault();
    this.cells.scrollLeft += delta;
  }

  scrollBy(pixels: number): void {
    this.cells.scrollLeft += pixels;
  }
}
