// The geometry of the anchor point selector: where the points of a box (the
// fractions 0, 0.5, 1 of its extent along each axis) and the element's own
// origin are drawn on a square canvas, in 2-D as a 3 x 3 grid and in 3-D on
// an isometric 3 x 3 x 3 box; which point a click picks; how the keys step
// the chosen point; and each point's colour.

export interface Fractions {
  x: number;
  y: number;
  z: number;
}

export type AnchorKind = "box" | "origin";

export interface AnchorChoice {
  fractions: Fractions;
  kind: AnchorKind;
}

export interface ScreenPoint {
  x: number;
  y: number;
}

export interface DrawnAnchor extends AnchorChoice, ScreenPoint {}

export interface AnchorLayout {
  size: number;
  threeD: boolean;
  withOrigin: boolean;
}

export const DEFAULT_SELECTOR_SIZE = 96;
/** A click picks the nearest point no farther than this (px). */
export const PICK_RADIUS = 15;
export const POINT_RADIUS = { normal: 7, hovered: 8, chosen: 9 } as const;

/** The 2-D square is inset by this much (px) in all, half on each side, leaving room for the origin. */
const MARGIN_2D = 38;
const MARGIN_3D = 14;
const BOX_TURN = (-25 * Math.PI) / 180;
const VIEW_ELEVATION = (30 * Math.PI) / 180;
const SCALE_3D = 0.52;
const ORIGIN_2D: Fractions = { x: -0.1, y: -0.1, z: 0.5 };
const ORIGIN_3D: Fractions = { x: 0.25, y: -0.1, z: -0.1 };
const STEPS = [0, 0.5, 1] as const;

/** Where a point of fractions lies on the canvas (y down). */
export function projectFractions(fractions: Fractions, layout: AnchorLayout): ScreenPoint {
  const { size } = layout;
  if (!layout.threeD) {
    const side = size - MARGIN_2D;
    const start = MARGIN_2D / 2;
    return { x: start + fractions.x * side, y: start + (1 - fractions.y) * side };
  }
  const scale = SCALE_3D * (size - 2 * MARGIN_3D);
  const [x, y, z] = [fractions.x - 0.5, fractions.y - 0.5, fractions.z - 0.5];
  const turnedX = x * Math.cos(BOX_TURN) - y * Math.sin(BOX_TURN);
  const turnedY = x * Math.sin(BOX_TURN) + y * Math.cos(BOX_TURN);
  const up = z * Math.cos(VIEW_ELEVATION) + turnedY * Math.sin(VIEW_ELEVATION);
  return { x: size / 2 + turnedX * scale, y: size / 2 - up * scale };
}

/** Every point the selector offers, box points first (x fastest, then y, then z), the origin last. */
export function anchorPoints(layout: AnchorLayout): DrawnAnchor[] {
  const points: DrawnAnchor[] = [];
  for (const z of layout.threeD ? STEPS : [0.5]) {
    for (const y of STEPS) {
      for (const x of STEPS) {
        const fractions = { x, y, z };
        points.push({ fractions, kind: "box", ...projectFractions(fractions, layout) });
      }
    }
  }
  if (layout.withOrigin) {
    const fractions = layout.threeD ? ORIGIN_3D : ORIGIN_2D;
    points.push({ fractions, kind: "origin", ...projectFractions(fractions, layout) });
  }
  return points;
}

/** The point nearest to a canvas position within the pick radius, or none. */
export function pickAnchor(points: readonly DrawnAnchor[], at: ScreenPoint): DrawnAnchor | undefined {
  let best: DrawnAnchor | undefined;
  let bestDistance = PICK_RADIUS;
  for (const point of points) {
    const distance = Math.hypot(point.x - at.x, point.y - at.y);
    if (distance <= bestDistance) {
      best = point;
      bestDistance = distance;
    }
  }
  return best;
}

const snap = (value: number) => Math.round(Math.max(0, Math.min(1, value)) * 2) / 2;

export interface AnchorKey {
  key: string;
  shiftKey: boolean;
}

/**
 * The box fractions a key moves to, or none for a key the selector does not
 * take: arrows step by 0.5 in x and y; in 3-D Shift+Up/Down and
 * PageUp/PageDown step in z. The result is clamped and rounded to 0, 0.5, 1.
 */
export function stepAnchor(from: Fractions, key: AnchorKey, threeD: boolean): Fractions | undefined {
  const step = { x: 0, y: 0, z: 0 };
  const vertical = key.key === "ArrowUp" ? 1 : key.key === "ArrowDown" ? -1 : 0;
  if (key.key === "ArrowLeft") step.x = -1;
  else if (key.key === "ArrowRight") step.x = 1;
  else if (vertical !== 0 && threeD && key.shiftKey) step.z = vertical;
  else if (vertical !== 0) step.y = vertical;
  else if (threeD && key.key === "PageUp") step.z = 1;
  else if (threeD && key.key === "PageDown") step.z = -1;
  else return undefined;
  return { x: snap(from.x + step.x * 0.5), y: snap(from.y + step.y * 0.5), z: threeD ? snap(from.z + step.z * 0.5) : from.z };
}

/** A point's colour by its x fraction. */
export function anchorColor(fractions: Fractions): string {
  if (fractions.x < 0.25) return "#f0a0a0";
  if (fractions.x > 0.75) return "#a0c0f0";
  return "#a4d8a4";
}

export function sameChoice(a: AnchorChoice, b: AnchorChoice): boolean {
  return a.kind === b.kind && (a.kind === "origin" || (a.fractions.x === b.fractions.x && a.fractions.y === b.fractions.y && a.fractions.z === b.fractions.z));
}
