// The viaduct's pier layout along one path and the arch fitted into each
// opening. Lengths in plan units.
//
// Layout of a path of length L with span S and pier thickness P: the pier
// length e = min(P, L/3); abutments on an open path leave the usable length
// L - e, else L; n = clamp(round(usable / (S + e)), 1, max(1, floor(usable /
// (e + S/2)))) spans of bay b = usable / n. A closed path has n piers at
// i b + c, c the pier offset taken modulo the bay and kept within b - e. An
// open path has a first and a last pier (whole ones with abutments, else
// halves) and inner piers at i b + o, o the pier offset clamped to half the
// free opening.
//
// Arch fitting: the rise for a crown at height p above the level is
// q = min(rise(w), p - 0.02 w); an arch is accepted when q > 0.01 w and its
// whole curve stays a ring thickness below the deck's underside. The crown
// just under the deck is tried first, then 0.035 w; when both fail the
// opening stays flat, else 40 bisection steps find the highest crown.

export type ArchShape = "round" | "segmental" | "pointed";

/** A stretch [start, end] along the path. */
export type Stretch = readonly [number, number];

export interface PierLayout {
  /** Pier stretches in order along the path. */
  piers: Stretch[];
  /** The gaps between consecutive piers (a closed path's wrap-around gap ends past the length). */
  openings: Stretch[];
  spans: number;
  bay: number;
  pierLength: number;
}

export interface LayoutInput {
  length: number;
  closed: boolean;
  span: number;
  pierThickness: number;
  pierOffset: number;
  abutments: boolean;
  /** Gaps this short or shorter are no openings. */
  tolerance: number;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

export function pierLayout(input: LayoutInput): PierLayout {
  const L = input.length;
  const S = Math.max(0, input.span);
  const e = Math.min(Math.max(0, input.pierThickness), L / 3);
  const withAbutments = input.abutments && !input.closed;
  const usable = withAbutments ? L - e : L;
  const spans = clamp(Math.round(usable / (S + e)), 1, Math.max(1, Math.floor(usable / (e + S / 2))));
  const b = usable / spans;
  const piers: Stretch[] = [];
  if (input.closed) {
    const c = Math.min(b - e, ((input.pierOffset % b) + b) % b);
    for (let i = 0; i < spans; i++) piers.push([i * b + c, i * b + c + e]);
  } else {
    const o = clamp(input.pierOffset, -(b - e) / 2, (b - e) / 2);
    piers.push(withAbutments ? [0, e] : [0, e / 2]);
    for (let i = 1; i < spans; i++) {
      const start = i * b + o - (withAbutments ? 0 : e / 2);
      piers.push([start, start + e]);
    }
    piers.push(withAbutments ? [L - e, L] : [L - e / 2, L]);
  }
  const openings: Stretch[] = [];
  for (let i = 0; i + 1 < piers.length; i++) openings.push([piers[i]![1], piers[i + 1]![0]]);
  if (input.closed && piers.length > 0) openings.push([piers[piers.length - 1]![1], piers[0]![0] + L]);
  return { piers, openings: openings.filter(([a, z]) => z - a > input.tolerance), spans, bay: b, pierLength: e };
}

export interface ArchInput {
  shape: ArchShape;
  riseRatio: number;
  ringThickness: number;
  /** The deck's underside above the level at a distance. */
  underside: (s: number) => number;
}

export interface Arch {
  start: number;
  end: number;
  springing: number;
  rise: number;
  shape: ArchShape;
}

const ARCH_SIDE_POINTS = 13;
const ARCH_POINTS = 25;
const BISECTION_STEPS = 40;

/** The arch's rise for the opening width as the shape asks. */
export function archRise(shape: ArchShape, riseRatio: number, w: number): number {
  if (shape === "round") return w / 2;
  if (shape === "pointed") return Math.max(w / 2, clamp(riseRatio, 0.05, 1) * w);
  return clamp(riseRatio, 0.05, 0.5) * w;
}

/** The arch curve from the left springing to the right one, as (distance, height) pairs. */
export function archCurve(arch: Arch): [number, number][] {
  const h = (arch.end - arch.start) / 2;
  const mid = arch.start + h;
  const r = arch.rise;
  const s = arch.springing;
  if (!(h > 0)) return [];
  if (arch.shape === "pointed" && r >= h) {
    const R = (h * h + r * r) / (2 * h);
    const crownAngle = Math.atan2(r, h - R);
    const left: [number, number][] = [];
    const right: [number, number][] = [];
    for (let i = 0; i < ARCH_SIDE_POINTS; i++) {
      const angle = Math.PI - ((Math.PI - crownAngle) * i) / (ARCH_SIDE_POINTS - 1);
      left.push([arch.start + R + R * Math.cos(angle), s + R * Math.sin(angle)]);
    }
    for (let i = ARCH_SIDE_POINTS - 1; i >= 0; i--) {
      const [x, z] = left[i]!;
      right.push([2 * mid - x, z]);
    }
    left[ARCH_SIDE_POINTS - 1] = [mid, s + r];
    right[0] = [mid, s + r];
    return [...left, ...right.slice(1)];
  }
  const R = Math.max(r, (h * h + r * r) / (2 * r));
  const cz = s + r - R;
  const start = Math.atan2(s - cz, -h);
  const sweep = start - Math.atan2(s - cz, h);
  const points: [number, number][] = [];
  for (let i = 0; i < ARCH_POINTS; i++) {
    const angle = start - (sweep * i) / (ARCH_POINTS - 1);
    points.push([mid + R * Math.cos(angle), cz + R * Math.sin(angle)]);
  }
  points[0] = [arch.start, s];
  points[ARCH_POINTS - 1] = [arch.end, s];
  return points;
}

function tryCrown(a: number, b: number, p: number, input: ArchInput): Arch | undefined {
  const w = b - a;
  const q = Math.min(archRise(input.shape, input.riseRatio, w), p - 0.02 * w);
  if (!(q > 0.01 * w)) return undefined;
  const arch: Arch = { start: a, end: b, springing: p - q, rise: q, shape: input.shape };
  const slack = 1e-9 * Math.max(1, w);
  for (const [s, z] of archCurve(arch)) if (z > input.underside(s) - input.ringThickness + slack) return undefined;
  return arch;
}

/** The arch of the opening [a, b], or none when no arch fits under the deck. */
export function fitArch(a: number, b: number, input: ArchInput): Arch | undefined {
  const w = b - a;
  if (!(w > 0)) return undefined;
  const high = input.underside((a + b) / 2) - input.ringThickness;
  const first = tryCrown(a, b, high, input);
  if (first !== undefined) return first;
  const low = 0.035 * w;
  let best = tryCrown(a, b, low, input);
  if (best === undefined) return undefined;
  let lo = low;
  let hi = high;
  for (let i = 0; i < BISECTION_STEPS; i++) {
    const middle = (lo + hi) / 2;
    const arch = tryCrown(a, b, middle, input);
    if (arch !== undefined) {
      best = arch;
      lo = middle;
    } else hi = middle;
  }
  return best;
}
