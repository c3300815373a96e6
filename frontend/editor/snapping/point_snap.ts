// `SnapCandidateSearch`, the point snap of modes, handles and plain drags: the
// grid point (priority 3), the guideline point (priority 2) and every snap
// candidate compete by their distance from the world point, ties going to the
// lower priority; the winner counts only within the snap distance on screen.
// Without a world point the candidate nearest on screen is taken.
import type { Ray } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { LinkAnchor } from "../../document/links/link_types";
import { snapCandidates } from "./snap_candidates";
import { screenDistance, type GuidelineLine, type SnapEnvironment } from "./snap_environment";

export const GRID_PRIORITY = 3;
export const GUIDELINE_PRIORITY = 2;

/** x and y rounded to the nearest multiples of the spacing, z kept. */
export function gridPoint(point: Vec3, spacing: Vec2): Vec3 {
  const round = (v: number, step: number) => (step > 0 ? Math.round(v / step) * step : v);
  return new Vec3(round(point.x, spacing.x), round(point.y, spacing.y), point.z);
}

/** The nearest guideline of an orientation to the point, by its offset. */
export function nearestGuideline(guidelines: readonly GuidelineLine[], horizontal: boolean, point: Vec3): GuidelineLine | undefined {
  let best: GuidelineLine | undefined;
  for (const line of guidelines) {
    if (line.horizontal !== horizontal) continue;
    const d = Math.abs((horizontal ? point.y : point.x) - line.offset);
    if (best === undefined || d < Math.abs((horizontal ? point.y : point.x) - best.offset)) best = line;
  }
  return best;
}

/** The point with y and x replaced by the nearest guidelines that lie within the snap distance on screen; none when neither does. */
export function guidelinePoint(env: SnapEnvironment, point: Vec3): Vec3 | undefined {
  let x = point.x;
  let y = point.y;
  let moved = false;
  const horizontal = nearestGuideline(env.guidelines, true, point);
  if (horizontal !== undefined && screenDistance(env, point, new Vec3(point.x, horizontal.offset, point.z)) <= env.maxPixels) {
    y = horizontal.offset;
    moved = true;
  }
  const vertical = nearestGuideline(env.guidelines, false, point);
  if (vertical !== undefined && screenDistance(env, point, new Vec3(vertical.offset, point.y, point.z)) <= env.maxPixels) {
    x = vertical.offset;
    moved = true;
  }
  return moved ? new Vec3(x, y, point.z) : undefined;
}

function better(candidate: { distance: number; anchor: LinkAnchor }, best: { distance: number; anchor: LinkAnchor } | undefined): boolean {
  if (best === undefined) return true;
  if (candidate.distance !== best.distance) return candidate.distance < best.distance;
  return candidate.anchor.priority < best.anchor.priority;
}

export function snapCandidateSearch(env: SnapEnvironment, worldPoint: Vec3 | undefined, excluded: ReadonlySet<string>, ray: Ray = env.ray, screenPoint: Vec2 = env.screenPoint): LinkAnchor | undefined {
  const candidates = snapCandidates(env, ray, excluded, "any");
  if (worldPoint === undefined) {
    let best: { distance: number; anchor: LinkAnchor } | undefined;
    for (const anchor of candidates) {
      const entry = { distance: env.worldToScreen(anchor.position).distance(screenPoint), anchor };
      if (better(entry, best)) best = entry;
    }
    return best !== undefined && best.distance <= env.maxPixels ? best.anchor : undefined;
  }
  const entries: LinkAnchor[] = [];
  if (env.settings.grid) entries.push(new LinkAnchor({ position: gridPoint(worldPoint, env.gridSpacing), hint: "grid", priority: GRID_PRIORITY }));
  if (env.settings.guideline && env.guidelines.length > 0) {
    const point = guidelinePoint(env, worldPoint);
    if (point !== undefined) entries.push(new LinkAnchor({ position: point, hint: "guideline", priority: GUIDELINE_PRIORITY }));
  }
  entries.push(...candidates);
  let best: { distance: number; anchor: LinkAnchor } | undefined;
  for (const anchor of entries) {
    const entry = { distance: anchor.position.distance(worldPoint), anchor };
    if (better(entry, best)) best = entry;
  }
  if (best === undefined || screenDistance(env, best.anchor.position, worldPoint) > env.maxPixels) return undefined;
  return best.anchor;
}
