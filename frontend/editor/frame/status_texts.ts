// The texts of the status bar: background work, the selection's size and
// height, the moving-part frame the selection rides on, and the pointer's
// position with the hovered element.
import { tr } from "../../platform/i18n/page_translator";
import { lengthText } from "../units/length_text";

export interface JobCounts {
  active: number;
  queued: number;
}

/** "Working: 1 active + 2 queued", "Working…" when jobs wait but none runs; undefined when nothing is pending. */
export function jobStatusText({ active, queued }: JobCounts): string | undefined {
  if (active + queued === 0) return undefined;
  if (active === 0) return tr("status/working-pending", "Working…");
  const running = active === 1 ? tr("status/one-active", "1 active") : tr("status/n-active", "{n} active").replace("{n}", String(active));
  const waiting = queued > 0 ? tr("status/n-queued", " + {n} queued").replace("{n}", String(queued)) : "";
  return `${tr("status/working", "Working")}: ${running}${waiting}`;
}

export interface BoxLike {
  lower: { x: number; y: number; z: number };
  upper: { x: number; y: number; z: number };
}

/** The size of the union box, x × y × z, one decimal each followed by " mm" in millimetres, else as length texts. */
export function sizeText(box: BoxLike, unit: string): string {
  const size = [box.upper.x - box.lower.x, box.upper.y - box.lower.y, box.upper.z - box.lower.z];
  if (unit === "mm") return `${size.map((v) => v.toFixed(1)).join(" × ")} mm`;
  return size.map((v) => lengthText(v, unit)).join(" × ");
}

/** "⌐ " and the height of the box's lowest point. */
export function heightText(box: BoxLike, unit: string): string {
  return `⌐ ${unit === "mm" ? `${box.lower.z.toFixed(1)} mm` : lengthText(box.lower.z, unit)}`;
}

/** "Rides on: {frame}": the frame's label and, in brackets, the parent's label. */
export function ridesOnText(frameLabel: string, parentLabel: string): string {
  return tr("status/rides-on", "Rides on: {frame}").replace("{frame}", `${frameLabel} (${parentLabel})`);
}

/** The selection info: size, height and the shared moving-part frame; empty without a selection. */
export function selectionInfoText(box: BoxLike | undefined, unit: string, ridesOn?: { frame: string; parent: string }): string {
  if (box === undefined) return "";
  const parts = [sizeText(box, unit), heightText(box, unit)];
  if (ridesOn !== undefined) parts.push(ridesOnText(ridesOn.frame, ridesOn.parent));
  return parts.join("  ");
}
