// The train panel of the train tab ("train-panel"): a row per train of the
// plan ("driveable-row", "selected" for the selected one) with its name
// ("driveable-name"), its speed ("driveable-value": km/h with two decimals,
// as the prototype would run or as the model runs after the setting
// "quarn.speedDisplayModel") and a "Stop train" button; a click on a row
// selects that train. Below, the selected train's detail block
// ("driveable-cockpit"): its name, "Edit composition", "Turn around where it
// stands", the speed slider (-100..100, see `speed_controls`) and the speed
// field in km/h. Rows are rebuilt when the trains or the selection change;
// values follow the trains every frame unless the user is editing them.
// Hidden while the plan has no train. Names are set as text; the buttons'
// texts are set again on a relabel (a language change).
import { tr } from "../../platform/i18n/page_translator";
import { PanelTexts } from "../../platform/i18n/panel_texts";
import { element } from "../../platform/ui/element";
import type { RunningTrain } from "../trains/running_train";
import { shownKmh, sliderPosition, speedOfKmh, speedOfSlider, topModelSpeed, type SpeedDisplay } from "./speed_controls";

export interface TrainPanelActions {
  trains(): readonly RunningTrain[];
  selected(): RunningTrain | undefined;
  select(train: RunningTrain): void;
  display(): SpeedDisplay;
  stop(train: RunningTrain): void;
  /** Sets the speed; `final` once the user let go of the control (the train is stored then). */
  setSpeed(train: RunningTrain, speed: number, final: boolean): void;
  turnAround(train: RunningTrain): void;
  editComposition(train: RunningTrain): void;
}

/** The speed text of a row: two decimals and the unit. */
export function speedText(train: RunningTrain, display: SpeedDisplay): string {
  return `${Math.abs(shownKmh(train.speed, train.gauge, display)).toFixed(2)} km/h`;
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
  private readonly list = element("div", "driveable-list");
  private readonly detail = element("div", "driveable-cockpit");
  private shown = "";
  private values: { train: RunningTrain; value: HTMLElement }[] = [];
  private slider: HTMLInputElement | undefined;
  private field: HTMLInputElement | undefined;
  /** The texts of the rows and the detail block shown now (started again with each build). */
  private texts = new PanelTexts();

  constructor(private readonly actions: TrainPanelActions) {
    this.element.append(this.list, this.detail);
    this.element.hidden = true;
  }

  /** Rebuilds the rows and the detail block when the trains, their names or the selection changed. */
  update(): void {
    const trains = this.actions.trains();
    const selected = this.actions.selected();
    const signature = [...trains.map((t) => `${t.elementId}:${t.name}`), trains.indexOf(selected as RunningTrain)].join("|");
    if (signature !== this.shown) {
      this.shown = signature;
      this.build(trains, selected);
    }
    this.refresh();
  }

  private build(trains: readonly RunningTrain[], selected: RunningTrain | undefined): void {
    this.element.hidden = trains.length === 0;
    this.values = [];
    this.texts = new PanelTexts();
    this.list.replaceChildren(
      ...trains.map((train) => {
        const row = element("div", train === selected ? "driveable-row selected" : "driveable-row");
        const value = element("span", "driveable-value");
        this.values.push({ train, value });
        row.append(element("span", "driveable-name", train.name), value, button(this.texts, "driveable-stop", "train-panel/stop", "Stop train", () => this.actions.stop(train)));
        row.addEventListener("click", () => this.actions.select(train));
        return row;
      }),
    );
    this.buildDetail(selected !== undefined && trains.includes(selected) ? selected : undefined);
  }

  private buildDetail(selected: RunningTrain | undefined): void {
    this.slider = undefined;
    this.field = undefined;
    if (selected === undefined) {
      this.detail.replaceChildren();
      return;
    }
    const top = topModelSpeed(selected.gauge);
    const slider = element("input", "driveable-speed-slider");
    Object.assign(slider, { type: "range", min: "-100", max: "100", step: "1" });
    for (const type of ["input", "change"] as const) slider.addEventListener(type, () => this.actions.setSpeed(selected, speedOfSlider(Number(slider.value), top), type === "change"));
    const field = element("input", "driveable-speed-field");
    Object.assign(field, { type: "number", step: "1" });
    field.addEventListener("change", () => {
      const display = this.actions.display();
      const limit = Math.abs(shownKmh(top, selected.gauge, display));
      const kmh = Math.min(Math.max(Number(field.value), -limit), limit);
      this.actions.setSpeed(selected, speedOfKmh(kmh, selected.gauge, display), true);
    });
    this.slider = slider;
    this.field = field;
    this.detail.replaceChildren(
      element("div", "driveable-detail-name", selected.name),
      button(this.texts, "train-edit-composition", "train-panel/edit-composition", "Edit composition", () => this.actions.editComposition(selected)),
      button(this.texts, "train-turn-around", "train-panel/turn-around", "Turn around where it stands", () => this.actions.turnAround(selected)),
      slider,
      field,
      element("span", "driveable-speed-unit", "km/h"),
    );
  }

  /** Sets the buttons' texts again in the page language; the rows, the selection and a value being edited stay. */
  relabel(): void {
    this.texts.relabel();
  }

  /** Every frame: the rows' speeds, the slider and the field (unless being edited). */
  refresh(): void {
    const display = this.actions.display();
    for (const { train, value } of this.values) {
      const text = speedText(train, display);
      if (value.textContent !== text) value.textContent = text;
    }
    const selected = this.actions.selected();
    if (selected === undefined) return;
    const active = this.element.ownerDocument.activeElement;
    if (this.slider !== undefined && active !== this.slider) this.slider.value = String(Math.round(sliderPosition(selected.speed, topModelSpeed(selected.gauge))));
    if (this.field !== undefined && active !== this.field) {
      this.field.value = shownKmh(selected.speed, selected.gauge, display).toFixed(2);
      const limit = Math.abs(shownKmh(topModelSpeed(selected.gauge), selected.gauge, display));
      this.field.min = String(-limit);
      this.field.max = String(limit);
    }
  }

  destroy(): void {
    this.element.remove();
  }
}
