// The connector candidate for a drag source: candidates restricted to the
// source's partner hints when it has some, measured on screen from the source
// (or from the pointer for surfaces and hint-restricted sources), and compared
// by screen distance, depth along the pointer ray and facing direction.
import type { Ray } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import type { LinkAnchor } from "../../document/links/link_types";
import { snapCandidates, type KindFilter } from "./snap_candidates";
import type { SnapEnvironment } from "./snap_environment";

export const CLOSE_PIXELS = 5;
export const CLEAR_PIXELS = 2;
export const CLEAR_DEPTH = 10;
export const FACING_DOT = -0.7;

export interface ConnectorSource {
  /** The source's anchor where it is now. */
  anchor: LinkAnchor;
  /** Hints the source may snap to; none = any. */
  partnerHints: readonly string[] | undefined;
}

export interface ScoredCandidate {
  anchor: LinkAnchor;
  /** Screen distance in device pixels. */
  pixels: number;
  /** Distance along the pointer ray. */
  depth: number;
}

function faces(candidate: LinkAnchor, source: LinkAnchor): boolean {
  if (candidate.direction === undefined || source.direction === undefined) return false;
  return candidate.direction.dot(source.direction) < FACING_DOT;
}

/** Whether the candidate replaces the current best. */
export function beatsBest(candidate: ScoredCandidate, best: ScoredCandidate | undefined, source: LinkAnchor): boolean {
  if (best === undefined) return true;
  if (candidate.pixels < CLOSE_PIXELS && best.pixels < CLOSE_PIXELS) {
    if (candidate.depth !== best.depth) return candidate.depth < best.depth;
    return candidate.pixels < best.pixels;
  }
  if (candidate.pixels < best.pixels - CLEAR_PIXELS) return true;
  if (candidate.pixels > best.pixels + CLEAR_PIXELS) return false;
  if (candidate.depth < best.depth - CLEAR_DEPTH) return true;
  if (candidate.depth > best.depth + CLEAR_DEPTH) return false;
  const candidateFaces = faces(candidate.anchor, source);
  const bestFaces = faces(best.anchor, source);
  if (candidateFaces !== bestFaces) return candidateFaces;
  return candidate.pixels < best.pixels;
}

/** The best of the scored candidates within `maxPixels`. */
export function chooseConnector(scored: readonly ScoredCandidate[], source: LinkAnchor, maxPixels: number): LinkAnchor | undefined {
  let best: ScoredCandidate | undefined;
  for (const candidate of scored) {
    if (candidate.pixels > maxPixels) continue;
    if (beatsBest(candidate, best, source)) best = candidate;
  }
  return best?.anchor;
}

export function connectorCandidate(
  env: SnapEnvironment,
  ray: Ray,
  source: ConnectorSource,
  excluded: ReadonlySet<string>,
  maxPixels: number,
  filter: KindFilter,
  sourceRay: Ray,
): LinkAnchor | undefined {
  let candidates = snapCandidates(env, ray, excluded, filter, [ray, sourceRay]);
  const hints = source.partnerHints;
  if (hints !== undefined) {
    const matching = candidates.filter((c) => hints.includes(c.hint));
    if (matching.length > 0) candidates = matching;
  }
  const sourceScreen: Vec2 = env.worldToScreen(source.anchor.position);
  const scored = candidates.map((anchor) => {
    const from = anchor.kind === "surface" || hints !== undefined ? env.screenPoint : sourceScreen;
    return { anchor, pixels: env.worldToScreen(anchor.position).distance(from), depth: anchor.position.sub(ray.origin).dot(ray.direction) };
  });
  return chooseConnector(scored, source.anchor, maxPixels);
}
