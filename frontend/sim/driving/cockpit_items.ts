// The cockpit items of a driven object and the rows that show them. A gauge
// is a speed dial (a value, its maximum and unit, and for speeds the divisor
// that brings the prototype's value to the model's: the prototype factor of a
// train, the plan scale of anything else), a compass shows a heading, a
// readout a labelled number. The rows group the items by their group (an item
// without one has a row of its own): the gauges and compasses of a row side by
// side, its readouts stacked to the right. In the "model" display a gauge with
// a divisor shows the value divided by it, on the face for the maximum divided
// by it. Labels are set as text and follow the page language.
import { tr } from "../../platform/i18n/page_translator";
import type { PanelTexts } from "../../platform/i18n/panel_texts";
import { element } from "../../platform/ui/element";
import { Compass } from "./compass";
import { faceFor, SpeedDial } from "./speed_dial";
import type { SpeedDisplay } from "./speed_controls";

export interface GaugeItem {
  type: "gauge";
  value(): number;
  maximum: number;
  unit: string;
  /** The prototype's value over the model's, for speeds. */
  divisor?: number;
  group?: string;
}

export interface CompassItem {
  type: "compass";
  /** Degrees clockwise from north. */
  heading(): number;
  group?: string;
}

export interface ReadoutItem {
  type: "readout";
  /** The i18n key and the English text of the label. */
  label: readonly [string, string];
  value(): number;
  unit: string;
  decimals: number;
  group?: string;
}

export type CockpitItem = GaugeItem | CompassItem | ReadoutItem;

const finite = (value: number) => (Number.isFinite(value) ? value : 0);
const decimalsOf = (decimals: number) => Math.min(6, Math.max(0, Math.round(finite(decimals))));

/** The label, a space and the value with its decimals; for "°" the value modulo 360 and "°", else a space and the unit. */
export function readoutText(label: string, value: number, unit: string, decimals: number): string {
  const places = decimalsOf(decimals);
  if (unit !== "°") return `${label} ${finite(value).toFixed(places)} ${unit}`;
  const text = (((finite(value) % 360) + 360) % 360).toFixed(places);
  return `${label} ${Number(text) >= 360 ? (0).toFixed(places) : text}°`;
}

/** What a gauge shows in the display: with a divisor, the model's value in "model"; the maximum alike. */
export function shownGauge(item: GaugeItem, display: SpeedDisplay): { value: number; maximum: number } {
  const divisor = item.divisor !== undefined && item.divisor > 0 && Number.isFinite(item.divisor) ? item.divisor : 1;
  const by = display === "model" ? divisor : 1;
  return { value: Math.abs(finite(item.value())) / by, maximum: finite(item.maximum) / by };
}

/** A row's value: the first gauge, with a divisor to two decimals, else in whole numbers, and its unit; empty without a gauge. */
export function gaugeText(items: readonly CockpitItem[], display: SpeedDisplay): string {
  const gauge = items.find((item): item is GaugeItem => item.type === "gauge");
  if (gauge === undefined) return "";
  const { value } = shownGauge(gauge, display);
  return `${value.toFixed(gauge.divisor !== undefined ? 2 : 0)} ${gauge.unit}`;
}

/** The rows of the items and one refresh that brings every item up to date. */
export function cockpitRows(items: readonly CockpitItem[], display: SpeedDisplay, texts: PanelTexts): { element: HTMLElement; refresh: () => void } {
  const rows = element("div", "cockpit-rows");
  const refreshers: (() => void)[] = [];
  const groups = new Map<string, { instruments: HTMLElement; readouts: HTMLElement }>();
  const made: { instruments: HTMLElement; readouts: HTMLElement }[] = [];
  const rowFor = (group: string | undefined) => {
    const known = group === undefined ? undefined : groups.get(group);
    if (known !== undefined) return known;
    const row = element("div", "cockpit-row");
    const parts = { instruments: element("div", "cockpit-instruments"), readouts: element("div", "cockpit-readouts") };
    row.append(parts.instruments, parts.readouts);
    rows.append(row);
    made.push(parts);
    if (group !== undefined) {
      row.dataset["group"] = group;
      groups.set(group, parts);
    }
    return parts;
  };
  for (const item of items) {
    const row = rowFor(item.group);
    if (item.type === "gauge") {
      const dial = new SpeedDial(faceFor(shownGauge(item, display).maximum));
      row.instruments.append(dial.element);
      refreshers.push(() => dial.set(shownGauge(item, display).value));
    } else if (item.type === "compass") {
      const compass = new Compass(texts);
      row.instruments.append(compass.element);
      refreshers.push(() => compass.set(item.heading()));
    } else {
      const readout = element("div", "cockpit-readout");
      let label = "";
      texts.set(() => (label = tr(item.label[0], item.label[1])));
      row.readouts.append(readout);
      refreshers.push(() => {
        const text = readoutText(label, item.value(), item.unit, item.decimals);
        if (readout.textContent !== text) readout.textContent = text;
      });
    }
  }
  for (const { readouts } of made) if (readouts.childElementCount === 0) readouts.remove();
  const refresh = () => {
    for (const apply of refreshers) apply();
  };
  refresh();
  return { element: rows, refresh };
}
