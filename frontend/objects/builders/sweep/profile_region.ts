// A 2-D profile as sweeps and lathes take it: outer loops, each with its holes.
import type { Point2Like } from "../../../platform/core/vec2";
import { signedArea } from "../../../track/geometry/polygon_set";

export interface ProfileRegion {
  outer: readonly Point2Like[];
  holes?: readonly (readonly Point2Like[])[];
}

export const NO_LOOPS = "polygon path has no loops";

/** A loop in the orientation asked for: counter-clockwise when `ccw`, else clockwise. */
export function oriented<P extends Point2Like>(loop: readonly P[], ccw: boolean): P[] {
  return signedArea(loop) >= 0 === ccw ? [...loop] : [...loop].reverse();
}

/** The loops of the regions, outer loops counter-clockwise and holes clockwise. */
export function orientedLoops(regions: readonly ProfileRegion[]): { points: Point2Like[]; hole: boolean }[] {
  return regions.flatMap((region) => [
    { points: oriented(region.outer, true), hole: false },
    ...(region.holes ?? []).map((h) => ({ points: oriented(h, false), hole: true })),
  ]);
}
