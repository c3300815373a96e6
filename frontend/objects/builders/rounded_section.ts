// The rounded section profile of lofted bodies: a unit-box outline from the
// bottom width, two shoulders and the top width, its bottom and top corners
// replaced by conic arcs, mirrored about x = 0.
import { Vec2 } from "../../platform/core/vec2";

export interface RoundedSection {
  bottomWidth: number;
  lowShoulder: number;
  highShoulder: number;
  topWidth: number;
  bottomRound: number;
  topRound: number;
  /** Steps per rounded corner, 2..32. */
  segments: number;
}

export const ROUNDED_SECTION_DEFAULTS: RoundedSection = { bottomWidth: 1, lowShoulder: 0, highShoulder: 1, topWidth: 1, bottomRound: 0, topRound: 0, segments: 8 };

/** Declared ranges: every amount 0..1 in steps of 0.05, segments 2..32. */
export const ROUNDED_SECTION_RANGES: Record<keyof RoundedSection, { min: number; max: number; step: number }> = {
  bottomWidth: { min: 0, max: 1, step: 0.05 },
  lowShoulder: { min: 0, max: 1, step: 0.05 },
  highShoulder: { min: 0, max: 1, step: 0.05 },
  topWidth: { min: 0, max: 1, step: 0.05 },
  bottomRound: { min: 0, max: 1, step: 0.05 },
  topRound: { min: 0, max: 1, step: 0.05 },
  segments: { min: 2, max: 32, step: 1 },
};

const CORNER_WEIGHT = Math.SQRT1_2;

/** The rational quadratic Bezier from a over the corner c to b with the corner weight, in `steps` steps (both ends included). */
function conicArc(a: Vec2, c: Vec2, b: Vec2, steps: number): Vec2[] {
  return Array.from({ length: steps + 1 }, (_, i) => {
    const t = i / steps;
    const wa = (1 - t) * (1 - t);
    const wc = 2 * t * (1 - t) * CORNER_WEIGHT;
    const wb = t * t;
    return a.scale(wa).add(c.scale(wc)).add(b.scale(wb)).scale(1 / (wa + wc + wb));
  });
}

function clamp(value: number, key: keyof RoundedSection): number {
  const { min, max } = ROUNDED_SECTION_RANGES[key];
  return Number.isFinite(value) ? Math.min(max, Math.max(min, value)) : ROUNDED_SECTION_DEFAULTS[key];
}

function dropRepeats(points: Vec2[]): Vec2[] {
  return points.filter((p, i) => i === 0 || p.distance(points[i - 1]!) > 1e-12);
}

/** Points on straight runs dropped (turn test 1e-9 relative to the neighbouring edges). */
function withoutStraightRuns(loop: Vec2[]): Vec2[] {
  return loop.filter((p, i) => {
    const a = loop[(i - 1 + loop.length) % loop.length]!;
    const b = loop[(i + 1) % loop.length]!;
    return Math.abs(p.sub(a).cross(b.sub(p))) > 1e-9 * p.distance(a) * b.distance(p);
  });
}

/** The closed outline, counter-clockwise, x from -1 to 1 and y from 0 to 1. */
export function roundedSectionOutline(section: Partial<RoundedSection> = {}): Vec2[] {
  const s = { ...ROUNDED_SECTION_DEFAULTS, ...section };
  const bottomWidth = clamp(s.bottomWidth, "bottomWidth");
  const topWidth = clamp(s.topWidth, "topWidth");
  const low = Math.min(clamp(s.lowShoulder, "lowShoulder"), clamp(s.highShoulder, "highShoulder"));
  const high = Math.max(clamp(s.lowShoulder, "lowShoulder"), clamp(s.highShoulder, "highShoulder"));
  const bottomRound = clamp(s.bottomRound, "bottomRound");
  const topRound = clamp(s.topRound, "topRound");
  const steps = Math.round(clamp(s.segments, "segments"));
  // The right half from the bottom middle to the top middle; the bottom corner is the first point after it, the top corner the last before the top middle.
  const half = dropRepeats([new Vec2(0, 0), new Vec2(bottomWidth, 0), new Vec2(1, low), new Vec2(1, high), new Vec2(topWidth, 1), new Vec2(0, 1)]);
  const last = half.length - 1;
  const bottomCorner = 1;
  const topCorner = last - 1;
  const sharedSide = topCorner === bottomCorner + 1;
  const rounded: Vec2[] = [half[0]!];
  for (let i = 1; i < last; i++) {
    const corner = half[i]!;
    const amount = i === bottomCorner ? bottomRound : i === topCorner ? topRound : 0;
    if (amount <= 0 || bottomCorner === topCorner) {
      rounded.push(corner);
      continue;
    }
    const share = (towardsOther: boolean) => (towardsOther && sharedSide && (i === bottomCorner ? topRound : bottomRound) > 0 ? 0.5 : 1);
    const before = corner.lerp(half[i - 1]!, amount * share(i === topCorner));
    const after = corner.lerp(half[i + 1]!, amount * share(i === bottomCorner));
    rounded.push(...conicArc(before, corner, after, steps));
  }
  rounded.push(half[last]!);
  const right = dropRepeats(rounded);
  const left = right
    .slice(1, -1)
    .reverse()
    .map((p) => new Vec2(-p.x, p.y));
  return withoutStraightRuns(dropRepeats([...right, ...left]));
}
