// The snap settings popup behind the magnet button of the 2-D view: the grid
// spacing with a lock that keeps its x:y ratio, and one checkbox per snap
// setting, each written at once. Closing it stores the settings and writes the
// grid into the plan.
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { convert } from "../units/units";
import type { GridSettings } from "../views/view_properties";

export const MIN_GRID = 0.001;

export interface SnapPopupOptions {
  settings: SettingsRegistry;
  grid: GridSettings;
  /** The plan length unit of the fields ("mm" by default). */
  lengthUnit?: string;
  developer: boolean;
  /** Stores the settings and writes the grid into the plan; may throw. */
  persist(grid: GridSettings): void | Promise<void>;
  log?: (message: string, error: unknown) => void;
}

const CHECKBOXES: [string, string, string, boolean][] = [
  ["showGrid", "snap-show-grid", "Show Grid", false],
  ["snapGrid", "snap-grid", "Snap to Grid", false],
  ["snapGuideline", "snap-guideline", "Snap to Guide Lines", false],
  ["snapPoi", "snap-poi", "Snap to Special Points", false],
  ["snapGround", "snap-ground", "Snap to Ground", false],
  ["snapDirection", "snap-direction", "Snap direction", false],
  ["snapObjectAlignment", "snap-object-alignment", "Align to other objects", true],
  ["snapEqualDistance", "snap-equal-distance", "Snap to equal distances", true],
];

/** A new spacing after one value changed: with the lock on the other keeps the ratio. */
export function lockedSpacing(grid: GridSettings, axis: "dx" | "dy", value: number): GridSettings {
  const next = Math.max(MIN_GRID, value);
  if (!grid.locked) return { ...grid, [axis]: next };
  const ratio = grid.dy / grid.dx;
  return axis === "dx" ? { ...grid, dx: next, dy: Math.max(MIN_GRID, next * ratio) } : { ...grid, dy: next, dx: Math.max(MIN_GRID, next / ratio) };
}

export class SnapPopup {
  readonly element: HTMLElement;
  grid: GridSettings;
  private readonly unit: string;
  private readonly xInput: HTMLInputElement;
  private readonly yInput: HTMLInputElement;

  constructor(private readonly options: SnapPopupOptions) {
    this.grid = { ...options.grid };
    this.unit = options.lengthUnit ?? "mm";
    this.element = document.createElement("div");
    this.element.className = "snap-popup";
    const row = document.createElement("div");
    row.className = "snap-popup-grid";
    this.xInput = this.lengthInput("dx");
    this.yInput = this.lengthInput("dy");
    const lock = document.createElement("button");
    lock.type = "button";
    lock.className = "snap-popup-lock";
    const showLock = () => (lock.textContent = this.grid.locked ? tr("snap-locked", "Locked") : tr("snap-unlocked", "Unlocked"));
    lock.addEventListener("click", () => {
      this.grid = { ...this.grid, locked: !this.grid.locked };
      showLock();
    });
    showLock();
    row.append(this.label("x:"), this.xInput, this.label("y:"), this.yInput, lock);
    this.element.append(row);
    for (const [key, textKey, text, developerOnly] of CHECKBOXES) {
      if (developerOnly && !options.developer) continue;
      if (!options.settings.isRegisteredAs(key, "BOOLEAN")) continue;
      this.element.append(this.checkbox(key, textKey, text));
    }
    this.showGrid();
  }

  private label(text: string): HTMLElement {
    const span = document.createElement("span");
    span.textContent = text;
    return span;
  }

  private lengthInput(axis: "dx" | "dy"): HTMLInputElement {
    const input = document.createElement("input");
    input.type = "number";
    input.min = String(convert(MIN_GRID, "mm", this.unit));
    input.step = "any";
    input.className = `snap-popup-${axis}`;
    input.addEventListener("change", () => {
      const value = convert(Number(input.value), this.unit, "mm");
      if (Number.isFinite(value)) this.grid = lockedSpacing(this.grid, axis, value);
      this.showGrid();
    });
    return input;
  }

  private showGrid(): void {
    this.xInput.value = String(convert(this.grid.dx, "mm", this.unit));
    this.yInput.value = String(convert(this.grid.dy, "mm", this.unit));
  }

  private checkbox(key: string, textKey: string, text: string): HTMLElement {
    const label = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.dataset.setting = key;
    box.checked = this.options.settings.getBoolean(key);
    box.addEventListener("change", () => {
      this.options.settings.setBoolean(key, box.checked);
      this.options.settings.notifyListeners();
    });
    label.append(box, document.createTextNode(tr(textKey, text)));
    return label;
  }

  /** Stores everything; a failure is logged. */
  async close(): Promise<void> {
    try {
      await this.options.persist({ ...this.grid });
    } catch (error) {
      (this.options.log ?? ((m, e) => console.error(m, e)))("Failed to persist grid settings", error);
    }
    this.element.remove();
  }
}

export const SNAP_BUTTON_TOOLTIP = "Settings for snapping and grid.";
