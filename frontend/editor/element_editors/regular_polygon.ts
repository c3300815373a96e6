// "New Regular Polygon…": a dialog asks for the radius, the arc and the
// number of corners (the last values are kept in the user-file collection
// "regular-polygon"); the closed, filled polygon in the stroke and fill
// colours then hangs at the pointer until it is dropped.
import { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import type { FileStore } from "../../platform/settings/user_file_collection";
import { openDialog } from "../../platform/ui/dialog";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PolygonElement } from "../../document/drawing/polygon_element";
import { elementRegistry } from "../../document/elements/element_registry";
import type { VectorEditor } from "../core/vector_editor";

const PREFIX = "regular-polygon";
export const REGULAR_POLYGON_COLLECTION = "regular-polygon";
/** The record of the last values in the collection. */
const LAST_VALUES = "@last";

export interface RegularPolygonValues {
  radius: number;
  /** The arc the corners span, in degrees; 360 is the whole polygon. */
  arc: number;
  corners: number;
}

export const REGULAR_POLYGON_DEFAULTS: RegularPolygonValues = { radius: 100, arc: 360, corners: 16 };
const CORNER_RANGE = { min: 3, max: 360 };

/**
 * The corners about the origin, the first at angle 0: a whole polygon spaces
 * them evenly around the circle; a part of a circle puts the first and last
 * corner at the ends of the arc, closed by the chord between them.
 */
export function regularPolygonCorners({ radius, arc, corners }: RegularPolygonValues): Vec3[] {
  const whole = Math.abs(arc) >= 360;
  const step = ((whole ? 360 : arc) * Math.PI) / 180 / (whole ? corners : corners - 1);
  return Array.from({ length: corners }, (_, i) => new Vec3(radius * Math.cos(i * step), radius * Math.sin(i * step), 0));
}

/** The values checked: a positive radius, an arc in (0, 360] and 3..360 corners (rounded); otherwise undefined. */
export function checkedValues(values: { radius: number; arc: number; corners: number }): RegularPolygonValues | undefined {
  const corners = Math.round(values.corners);
  if (!(values.radius > 0) || !(values.arc > 0 && values.arc <= 360) || !(corners >= CORNER_RANGE.min && corners <= CORNER_RANGE.max)) return undefined;
  return { radius: values.radius, arc: values.arc, corners };
}

/** The stored last values, else the defaults (a broken or missing record gives the defaults). */
export async function lastValues(store: FileStore): Promise<RegularPolygonValues> {
  try {
    const bytes = await store.read(LAST_VALUES);
    if (bytes === null) return REGULAR_POLYGON_DEFAULTS;
    const value = JSON.parse(new TextDecoder().decode(bytes)) as Partial<RegularPolygonValues>;
    return checkedValues({ ...REGULAR_POLYGON_DEFAULTS, ...value }) ?? REGULAR_POLYGON_DEFAULTS;
  } catch {
    return REGULAR_POLYGON_DEFAULTS;
  }
}

function numberField(form: HTMLElement, className: string, label: string, value: number, attributes: Record<string, string>): HTMLInputElement {
  const caption = document.createElement("label");
  caption.textContent = label;
  const input = document.createElement("input");
  input.type = "number";
  input.className = className;
  input.value = String(value);
  for (const [name, text] of Object.entries(attributes)) input.setAttribute(name, text);
  caption.append(input);
  form.append(caption);
  return input;
}

/** The dialog with the last values; answers the confirmed, checked values or undefined. */
async function askValues(start: RegularPolygonValues): Promise<RegularPolygonValues | undefined> {
  const form = document.createElement("div");
  form.className = "regular-polygon-dialog";
  const radius = numberField(form, "regular-polygon-radius", tr(`${PREFIX}/radius`, "Radius:"), start.radius, { min: "0", step: "any" });
  const arc = numberField(form, "regular-polygon-arc", tr(`${PREFIX}/arc`, "Arc:"), start.arc, { min: "1", max: "360", step: "1" });
  const corners = numberField(form, "regular-polygon-corners", tr(`${PREFIX}/corners`, "Corners:"), start.corners, { min: String(CORNER_RANGE.min), max: String(CORNER_RANGE.max), step: "1" });
  const result = await openDialog(tr(`${PREFIX}/title`, "New Regular Polygon"), form, ["CLOSE", "OK"]);
  if (result !== "OK") return undefined;
  return checkedValues({ radius: Number(radius.value), arc: Number(arc.value), corners: Number(corners.value) });
}

/** Asks, remembers the values and hands the new polygon to the pointer. */
export async function newRegularPolygon(editor: VectorEditor, store: FileStore): Promise<void> {
  const values = await askValues(await lastValues(store));
  if (values === undefined) return;
  await store.write(LAST_VALUES, new TextEncoder().encode(JSON.stringify(values))).catch((error: unknown) => console.warn("Could not store the regular polygon's values", error));
  const polygon = elementRegistry.create("Polygon", editor.model.context) as PolygonElement;
  polygon.points = regularPolygonCorners(values);
  polygon.closed = true;
  polygon.filled = true;
  polygon.lineColor = { ...editor.strokeColor };
  polygon.fillColor = { ...editor.fillColor };
  editor.insertElement(polygon);
}

/** The context menu's "New Regular Polygon…". */
export function regularPolygonEntry(editor: VectorEditor, store: FileStore): MenuTreeEntry {
  return { id: "new-regular-polygon", key: "new", namespace: "app", prefix: PREFIX, title: "New Regular Polygon…", action: () => void newRegularPolygon(editor, store) };
}
