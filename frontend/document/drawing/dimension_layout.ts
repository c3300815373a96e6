// The layout of a dimension line: for a length, in the line's own frame (x
// from a to b, y across in the view plane), the extension lines, the dimension
// line with arrowheads or bars, and where the label goes; for an angle, the
// arms, the arc, the ticks and arrowheads, and the label on the bisector.
import { Vec2 } from "../../platform/core/vec2";
import type { Loops } from "./outline_helpers";

export type Indicator = "both" | "arrows" | "bars";
export type ArrowPlacement = "auto" | "inside" | "outside";
export type LabelAlign = "left" | "center" | "right";
export type LabelOrient = "along" | "across" | "horizontal" | "vertical";

export interface DimensionStyle {
  labelOffset: number;
  indicator: Indicator;
  indicatorSize: number;
  gap: number;
  extensionLength: number;
  arrowPlacement: ArrowPlacement;
  labelAlign: LabelAlign;
  labelOrient: LabelOrient;
  displayModelScale: boolean;
  showRadius: boolean;
  reverseLabelDirection: boolean;
  textHeight: number;
}

export const DEFAULT_DIMENSION_STYLE: DimensionStyle = {
  labelOffset: 0,
  indicator: "arrows",
  indicatorSize: 6,
  gap: 2,
  extensionLength: 10,
  arrowPlacement: "auto",
  labelAlign: "center",
  labelOrient: "along",
  displayModelScale: true,
  showRadius: false,
  reverseLabelDirection: false,
  textHeight: 5,
};

export interface LayoutServices {
  annotationScale: number;
  planScale: number;
  /** A length in model units as the user's default unit shows it. */
  formatLength(length: number): string;
  /** The width of a label text at a text height. */
  labelWidth(text: string, height: number): number;
}

export interface DimensionLabel {
  text: string;
  /** Centre of the label. */
  center: Vec2;
  width: number;
  height: number;
  /** Degrees. */
  angle: number;
}

export interface DimensionLayout {
  /** Stroked polylines. */
  lines: Vec2[][];
  /** Filled arrowheads. */
  arrows: Loops;
  label: DimensionLabel;
  placement: "inside" | "outside";
  labelMovedOut: boolean;
}

/** A closed triangle with its tip on the point, base 2s back along the direction it points, half-width 0.6 s. */
function arrow(tip: Vec2, pointing: Vec2, s: number): Vec2[] {
  const d = pointing.normalize();
  const n = new Vec2(-d.y, d.x).scale(0.6 * s);
  const base = tip.sub(d.scale(2 * s));
  return [tip, base.add(n), base.sub(n)];
}

/** Normalised into (-90, 90] degrees. */
export function normaliseLabelAngle(degrees: number): number {
  let a = ((degrees % 360) + 360) % 360;
  if (a > 180) a -= 360;
  if (a > 90) a -= 180;
  if (a <= -90) a += 180;
  return a;
}

/** The layout of a length dimension of length L in its own frame; `sheetAngle` is the frame's angle on the sheet in degrees. */
export function layoutLength(length: number, style: DimensionStyle, services: LayoutServices, sheetAngle = 0): DimensionLayout {
  const k = services.annotationScale;
  const s = style.indicatorSize * k;
  const gap = style.gap * k;
  const extension = style.extensionLength * k;
  const textHeight = Math.max(0.5, style.textHeight) * k;
  const L = length;
  const text = services.formatLength(style.displayModelScale ? L : L * services.planScale);
  const labelWidth = services.labelWidth(text, textHeight);
  let placement: "inside" | "outside" = style.arrowPlacement === "outside" ? "outside" : "inside";
  let movedOut = false;
  if (style.arrowPlacement === "auto" && Math.max(0, L - 7 * s) < labelWidth) {
    placement = "outside";
    movedOut = L - s < labelWidth;
  }
  const y = gap + extension;
  const lines: Vec2[][] = [];
  const arrows: Loops = [];
  if (extension > 0) for (const x of [0, L]) lines.push([new Vec2(x, gap), new Vec2(x, gap + extension + s / 2)]);
  const arrowsWanted = style.indicator !== "bars";
  const barsWanted = style.indicator !== "arrows";
  let from = 0;
  let to = L;
  if (arrowsWanted && placement === "inside") {
    from = 2 * s;
    to = L - 2 * s;
    arrows.push(arrow(new Vec2(0, y), new Vec2(-1, 0), s), arrow(new Vec2(L, y), new Vec2(1, 0), s));
  } else if (arrowsWanted) {
    arrows.push(arrow(new Vec2(0, y), new Vec2(1, 0), s), arrow(new Vec2(L, y), new Vec2(-1, 0), s));
    lines.push([new Vec2(-2 * s, y), new Vec2(-3 * s, y)], [new Vec2(L + 2 * s, y), new Vec2(L + 3 * s, y)]);
  }
  if (barsWanted) for (const x of [0, L]) lines.push([new Vec2(x, y - s / 2), new Vec2(x, y + s / 2)]);
  let center: Vec2;
  if (movedOut) {
    lines.push([new Vec2(L, y), new Vec2(L, y + s), new Vec2(L + s, y + s)]);
    center = new Vec2(L + s + 1.5 * s + labelWidth / 2, y + s);
  } else {
    const x = style.labelAlign === "left" ? Math.min(L / 2, labelWidth / 2) : style.labelAlign === "right" ? Math.max(L / 2, L - labelWidth / 2) : L / 2;
    center = new Vec2(x, y + style.labelOffset);
  }
  if (!movedOut && Math.abs(style.labelOffset) < 0.6 * textHeight) {
    const half = labelWidth / 2 + s / 2;
    if (center.x - half > from) lines.push([new Vec2(from, y), new Vec2(Math.min(to, center.x - half), y)]);
    if (center.x + half < to) lines.push([new Vec2(Math.max(from, center.x + half), y), new Vec2(to, y)]);
  } else if (to > from) lines.push([new Vec2(from, y), new Vec2(to, y)]);
  let angle: number;
  switch (style.labelOrient) {
    case "along":
      angle = style.reverseLabelDirection ? 180 : 0;
      break;
    case "across":
      angle = normaliseLabelAngle(90);
      break;
    case "horizontal":
      angle = normaliseLabelAngle(-sheetAngle);
      break;
    case "vertical":
      angle = normaliseLabelAngle(90 - sheetAngle);
      break;
  }
  return { lines, arrows, label: { text, center, width: labelWidth, height: textHeight, angle }, placement, labelMovedOut: movedOut };
}

/** The layout of an angle dimension with its vertex m, in the element's frame. */
export function layoutAngle(a: Vec2, b: Vec2, m: Vec2, style: DimensionStyle, services: LayoutServices): DimensionLayout {
  const k = services.annotationScale;
  const s = style.indicatorSize * k;
  const textHeight = Math.max(0.5, style.textHeight) * k;
  const da = a.sub(m);
  const db = b.sub(m);
  const la = da.length();
  const lb = db.length();
  const ua = la > 0 ? da.scale(1 / la) : new Vec2(1, 0);
  const ub = lb > 0 ? db.scale(1 / lb) : new Vec2(0, 1);
  const lines: Vec2[][] = [];
  const arrows: Loops = [];
  lines.push([m, m.add(ua.scale(Math.max(0, la - 2 * s)))], [m, m.add(ub.scale(Math.max(0, lb - 2 * s)))]);
  const r = Math.max(1e-4, Math.min(la, lb) / 2);
  const start = Math.atan2(ua.y, ua.x);
  let sweep = Math.atan2(ub.y, ub.x) - start;
  while (sweep > Math.PI) sweep -= 2 * Math.PI;
  while (sweep < -Math.PI) sweep += 2 * Math.PI;
  const steps = Math.max(8, Math.ceil(Math.abs(sweep) / (Math.PI / 36)));
  const at = (t: number, radius = r) => m.add(new Vec2(Math.cos(start + sweep * t), Math.sin(start + sweep * t)).scale(radius));
  lines.push(Array.from({ length: steps + 1 }, (_, i) => at(i / steps)));
  if (s > 0) {
    for (const u of [ua, ub]) lines.push([m.add(u.scale(r - s / 2)), m.add(u.scale(r + s / 2))]);
    arrows.push(arrow(a, ua, s), arrow(b, ub, s));
  }
  const degrees = (Math.abs(sweep) * 180) / Math.PI;
  let text = `${degrees.toFixed(2)}°`;
  if (style.showRadius) text += `  R ${services.formatLength(style.displayModelScale ? la : la * services.planScale)}`;
  const width = services.labelWidth(text, textHeight);
  const t = style.labelAlign === "left" ? 0.25 : style.labelAlign === "right" ? 0.75 : 0.5;
  const direction = new Vec2(Math.cos(start + sweep * t), Math.sin(start + sweep * t));
  const extent = (Math.abs(direction.x) * width) / 2 + (Math.abs(direction.y) * textHeight) / 2;
  const distance = r + extent + Math.max(s, textHeight / 4) + style.labelOffset;
  return { lines, arrows, label: { text, center: m.add(direction.scale(distance)), width, height: textHeight, angle: 0 }, placement: "inside", labelMovedOut: false };
}
