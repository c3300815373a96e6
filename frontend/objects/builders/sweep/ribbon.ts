// The ribbon: a strip of a given width along a path, its two edges limited
// by the bends' offset limits, with backward steps and crossing loops of each
// edge line collapsed.
import { Vec2 } from "../../../platform/core/vec2";
import type { Vec3 } from "../../../platform/core/vec3";
import type { Polyline3d } from "../../../track/geometry/polyline3d";
import { offsetLimits } from "./offset_limits";
import { sweepFrames, type SamplingOptions, type SweepFrames } from "./sweep_frames";

export interface Ribbon {
  sampled: SweepFrames;
  left: Vec3[];
  right: Vec3[];
}

const CROSSING_WINDOW = 63;

/** A point stepping back against the previous segment's direction collapses onto the previous point. */
function withoutBackwardSteps(line: Vec3[], directions: readonly Vec3[]): Vec3[] {
  const out = [...line];
  for (let k = 1; k < out.length; k++) {
    const previous = k >= 2 ? out[k - 1]!.sub(out[k - 2]!) : directions[k - 1]!;
    const along = previous.lengthSquared() > 0 ? previous : directions[k - 1]!;
    if (out[k]!.sub(out[k - 1]!).dot(along) < 0) out[k] = out[k - 1]!;
  }
  return out;
}

/** The crossing of segments ab and cd in the plane, when they cross properly. */
function crossing(a: Vec2, b: Vec2, c: Vec2, d: Vec2): number | undefined {
  const r = b.sub(a);
  const s = d.sub(c);
  const denominator = r.cross(s);
  if (denominator === 0) return undefined;
  const t = c.sub(a).cross(s) / denominator;
  const u = c.sub(a).cross(r) / denominator;
  return t > 0 && t < 1 && u > 0 && u < 1 ? t : undefined;
}

/** Seen along the up vector, a segment that crosses one of the next 63 collapses the points in between onto the crossing. */
function withoutLoops(line: Vec3[], up: Vec3): Vec3[] {
  const out = [...line];
  const u = Math.abs(up.z) < 0.9 ? up.cross({ x: 0, y: 0, z: 1 }).normalize() : up.cross({ x: 1, y: 0, z: 0 }).normalize();
  const v = up.cross(u);
  const flat = (p: Vec3) => new Vec2(p.dot(u), p.dot(v));
  for (let i = 0; i + 1 < out.length; i++) {
    for (let j = i + 2; j + 1 < out.length && j <= i + CROSSING_WINDOW; j++) {
      const t = crossing(flat(out[i]!), flat(out[i + 1]!), flat(out[j]!), flat(out[j + 1]!));
      if (t === undefined) continue;
      const point = out[i]!.lerp(out[i + 1]!, t);
      for (let k = i + 1; k <= j; k++) out[k] = point;
      i = j - 1;
      break;
    }
  }
  return out;
}

/** The ribbon's edges; fails with "empty path" like a sweep. */
export function ribbon(path: Polyline3d, width: number, options: SamplingOptions = {}): Ribbon | string {
  const half = Math.abs(width) / 2;
  const sampled = sweepFrames(path, options, half);
  if (typeof sampled === "string") return sampled;
  const limits = offsetLimits({ ...sampled, closed: false });
  const { frames } = sampled;
  const directions = frames.map((f) => f.direction);
  const edge = (side: -1 | 1) =>
    frames.map((f, k) => f.position.addScaled(f.right, side < 0 ? Math.max(-half, limits[k]!.left) : Math.min(half, limits[k]!.right)));
  const up = frames[0]!.up;
  return { sampled, left: withoutLoops(withoutBackwardSteps(edge(-1), directions), up), right: withoutLoops(withoutBackwardSteps(edge(1), directions), up) };
}
