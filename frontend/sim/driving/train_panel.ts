// The train panel of the train tab ("train-panel"): every driveable object of
// the plan (trains, walkers, flyers) with a row each ("driveable-row",
// "selected" for the selected one) holding its name ("driveable-name"), the
// value of its first gauge ("driveable-value") and for trains a "Stop train"
// button; a click on a row selects that object. Above the rows, the header:
// the speed display pair "Model" / "Real (1:N)" (the setting
// "quarn.speedDisplayModel") and "Store everything as it is now as the start,
// the clock included". Below, the selected object's detail block
// ("driveable-cockpit"): "Store it as it is now as its start" and "Back to its
// start" (disabled while it has no start), its name and "Delete"; for a
// train "Edit composition", "Turn around where it stands", the speed slider
// (-100..100, see `speed_controls`) and the speed field in km/h; for anything
// else the rows of its cockpit items. The panel is rebuilt when the objects,
// their names, the selection or the speed display change; values follow the
// objects every frame unless the user is editing them. Hidden while the plan
// has no driveable object. Names are set as text; the texts are set again on
// a relabel (a language change).
import { tr } from "../../platform/i18n/page_translator";
import { PanelTexts } from "../../platform/i18n/panel_texts";
import { element } from "../../platform/ui/element";
import { prototypeFactor } from "../trains/speed_rules";
import type { RunningTrain } from "../trains/running_train";
import { cockpitRows, gaugeText, type CockpitItem } from "./cockpit_items";
import { shownKmh, sliderPosition, speedOfKmh, speedOfSlider, TOP_PROTOTYPE_KMH, topModelSpeed, type SpeedDisplay } from "./speed_controls";

/** A driveable object of the panel: a train, or a driven element such as a walker or a flyer. */
export interface PanelObject {
  /** Its element's id: the same object from one frame to the next. */
  id: string;
  name: string;
  items: readonly CockpitItem[];
  train?: RunningTrain;
}

/** A train's cockpit: its speed gauge in prototype km/h up to 400, the prototype factor its divisor. */
export function trainItems(train: RunningTrain): CockpitItem[] {
  return [{ type: "gauge", value: () => shownKmh(train.speed, train.gauge, "real"), maximum: TOP_PROTOTYPE_KMH, unit: "km/h", divisor: prototypeFactor(train.gauge) }];
}

export interface TrainPanelActions {
  objects(): readonly PanelObject[];
  /** The id of the selected object. */
  selected(): string | undefined;
  select(object: PanelObject): void;
  display(): SpeedDisplay;
  setDisplay(display: SpeedDisplay): void;
  /** The scale shown after "Real": the prototype factor of the trains, else the plan scale. */
  shownScale(): number;
  /** Whether the object has a start to go back to. */
  hasStart(object: PanelObject): boolean;
  storeStart(object: PanelObject): void;
  storeAll(): void;
  backToStart(object: PanelObject): void;
  remove(object: PanelObject): void;
  stop(train: RunningTrain): void;
  /** Sets the speed; `final` once the user let go of the control (the train is stored then). */
  setSpeed(train: RunningTrain, speed: number, final: boolean): void;
  turnAround(train: RunningTrain): void;
  editComposition(train: RunningTrain): void;
}

function button(texts: PanelTexts, className: string, key: string, text: string, action: () => void): HTMLButtonElement {
  const created = element("button", className);
  texts.set(() => (created.textContent = tr(key, text)));
  created.type = "button";
  created.addEventListener("click", (event) => {
    event.stopPropagation();
    action();
  });
  return created;
}

export class TrainPanel {
  readonly element = element("section", "train-panel");
  private readonly header = element("div", "driveable-header");
  private readonly list = element("div", "driveable-list");
  private readonly detail = element("div", "driveable-cockpit");
  private shown = "";
  private values: { object: PanelObject; value: HTMLElement }[] = [];
  private slider: HTMLInputElement | undefined;
  private field: HTMLInputElement | undefined;
  private cockpit: (() => void) | undefined;
  /** The texts of the header, the rows and the detail block shown now (started again with each build). */
  private texts = new PanelTexts();

  constructor(private readonly actions: TrainPanelActions) {
    this.element.append(this.header, this.list, this.detail);
    this.element.hidden = true;
  }

  /** Rebuilds the panel when the objects, their names, the selection or the display changed; then brings the values up to date. */
  update(): void {
    const objects = this.actions.objects();
    const selected = this.actions.selected();
    const display = this.actions.display();
    const signature = [...objects.map((o) => `${o.id}:${o.name}`), selected ?? "", display, this.actions.shownScale()].join("|");
    if (signature !== this.shown) {
      this.shown = signature;
      this.build(objects, objects.find((o) => o.id === selected), display);
    }
    this.refresh(objects.find((o) => o.id === selected));
  }

  private build(objects: readonly PanelObject[], selected: PanelObject | undefined, display: SpeedDisplay): void {
    this.element.hidden = objects.length === 0;
    this.values = [];
    this.texts = new PanelTexts();
    this.buildHeader(display);
    this.list.replaceChildren(
      ...objects.map((object) => {
        const row = element("div", object === selected ? "driveable-row selected" : "driveable-row");
        const value = element("span", "driveable-value");
        this.values.push({ object, value });
        row.append(element("span", "driveable-name", object.name), value);
        const train = object.train;
        if (train !== undefined) row.append(button(this.texts, "driveable-stop", "train-panel/stop", "Stop train", () => this.actions.stop(train)));
        row.addEventListener("click", () => this.actions.select(object));
        return row;
      }),
    );
    this.list.querySelector(".driveable-row.selected")?.scrollIntoView?.({ block: "nearest" });
    this.buildDetail(selected, display);
  }

  /** The speed display pair and the button that stores every start. */
  private buildHeader(display: SpeedDisplay): void {
    const choice = (mode: SpeedDisplay, key: string, text: string, hintKey: string, hint: string, suffix: string) => {
      const created = element("button", `driveable-display ${mode}`);
      created.type = "button";
      created.addEventListener("click", () => this.actions.setDisplay(mode));
      this.texts.set(() => {
        created.textContent = tr(key, text) + suffix;
        created.title = tr(hintKey, hint);
      });
      created.classList.toggle("selected", display === mode);
      return created;
    };
    const pair = element("span", "driveable-display-pair");
    pair.append(
      choice("model", "train-panel/model", "Model", "train-panel/model-hint", "Show the speed the model itself runs at", ""),
      choice("real", "train-panel/real", "Real", "train-panel/real-hint", "Show the speed the prototype would run at", ` (1:${Math.round(this.actions.shownScale())})`),
    );
    this.header.replaceChildren(pair, button(this.texts, "driveable-store-all", "train-panel/store-all", "Store everything as it is now as the start, the clock included", () => this.actions.storeAll()));
  }

  private buildDetail(selected: PanelObject | undefined, display: SpeedDisplay): void {
    this.slider = undefined;
    this.field = undefined;
    this.cockpit = undefined;
    if (selected === undefined) {
      this.detail.replaceChildren();
      return;
    }
    const head = element("div", "driveable-head");
    const back = button(this.texts, "driveable-back-to-start", "train-panel/back-to-start", "Back to its start", () => this.actions.backToStart(selected));
    const started = this.actions.hasStart(selected);
    back.disabled = !started;
    if (!started) this.texts.set(() => (back.title = tr("train-panel/no-start", "No start stored yet: the pin stores one")));
    head.append(
      button(this.texts, "driveable-store-start", "train-panel/store-start", "Store it as it is now as its start", () => this.actions.storeStart(selected)),
      back,
      button(this.texts, "driveable-delete", "train-panel/delete", "Delete", () => this.actions.remove(selected)),
    );
    const name = element("div", "driveable-detail-name", selected.name);
    const train = selected.train;
    if (train === undefined) {
      const rows = cockpitRows(selected.items, display, this.texts);
      this.cockpit = rows.refresh;
      this.detail.replaceChildren(head, name, rows.element);
      return;
    }
    const top = topModelSpeed(train.gauge);
    const slider = element("input", "driveable-speed-slider");
    Object.assign(slider, { type: "range", min: "-100", max: "100", step: "1" });
    for (const type of ["input", "change"] as const) slider.addEventListener(type, () => this.actions.setSpeed(train, speedOfSlider(Number(slider.value), top), type === "change"));
    const field = element("input", "driveable-speed-field");
    Object.assign(field, { type: "number", step: "1" });
    field.addEventListener("change", () => {
      const shown = this.actions.display();
      const limit = Math.abs(shownKmh(top, train.gauge, shown));
      const kmh = Math.min(Math.max(Number(field.value), -limit), limit);
      this.actions.setSpeed(train, speedOfKmh(kmh, train.gauge, shown), true);
    });
    this.slider = slider;
    this.field = field;
    this.detail.replaceChildren(
      head,
      name,
      button(this.texts, "train-edit-composition", "train-panel/edit-composition", "Edit composition", () => this.actions.editComposition(train)),
      button(this.texts, "train-turn-around", "train-panel/turn-around", "Turn around where it stands", () => this.actions.turnAround(train)),
      slider,
      field,
      element("span", "driveable-speed-unit", "km/h"),
    );
  }

  /** Sets the texts again in the page language; the rows, the selection and a value being edited stay. */
  relabel(): void {
    this.texts.relabel();
  }

  /** Every frame: the rows' values, the selected train's slider and field (unless being edited) or the selected object's cockpit. */
  private refresh(selected: PanelObject | undefined): void {
    const display = this.actions.display();
    for (const { object, value } of this.values) {
      const text = gaugeText(object.items, display);
      if (value.textContent !== text) value.textContent = text;
    }
    this.cockpit?.();
    const train = selected?.train;
    if (train === undefined) return;
    const active = this.element.ownerDocument.activeElement;
    if (this.slider !== undefined && active !== this.slider) this.slider.value = String(Math.round(sliderPosition(train.speed, topModelSpeed(train.gauge))));
    if (this.field !== undefined && active !== this.field) {
      this.field.value = shownKmh(train.speed, train.gauge, display).toFixed(2);
      const limit = Math.abs(shownKmh(topModelSpeed(train.gauge), train.gauge, display));
      this.field.min = String(-limit);
      this.field.max = String(limit);
    }
  }

  destroy(): void {
    this.element.remove();
  }
}
