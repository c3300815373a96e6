// Walking the track ahead of a position: the look-ahead walk that visits each
// route in the direction of travel by the active switch settings until a
// visitor answers, the distance runs out, the track ends or a route comes
// round again; and the next switch ahead of a train.
import { RefExt } from "../../track/placed/ref_ext";
import { handleLength } from "../../track/placed/route_handle";
import { routeKey } from "./route_keys";
import { pathAfter, type FindElement, type RouteHandle } from "./track_paths";

export interface WalkVisit {
  path: RouteHandle;
  /** Distance covered before this route. */
  covered: number;
  /** Where the walk enters this route, measured from its entry. */
  start: number;
  /** The distance from the walk's start to a position on this route (negative: behind the start). */
  distanceTo(position: number): number;
}

/** Walks on from `s` along `path` for at most `maximum`; answers the first value the visitor gives. */
export function lookAhead<T>(path: RouteHandle, s: number, maximum: number, find: FindElement, visitor: (visit: WalkVisit) => T | undefined): T | undefined {
  const visited = new Set<string>();
  let current: RouteHandle | undefined = path;
  let start = s;
  let covered = 0;
  while (current !== undefined) {
    if (!(find(current.elementId) instanceof RefExt)) return undefined;
    const key = `${routeKey(current.elementId, current.entry, current.exit)}>${current.exit}`;
    if (visited.has(key)) return undefined;
    visited.add(key);
    const before = covered;
    const from = start;
    const answer = visitor({ path: current, covered: before, start: from, distanceTo: (position) => before + position - from });
    if (answer !== undefined) return answer;
    covered += handleLength(current) - start;
    if (covered >= maximum) return undefined;
    current = pathAfter(current, find);
    start = 0;
  }
  return undefined;
}

export interface SwitchAhead {
  pieceId: string;
  /** The connector the train enters the switch by. */
  connector: string;
}

const MAX_SWITCH_WALK = 2000;

function routesAt(piece: RefExt, connector: string): number {
  return piece.placedRoutes().filter((route) => route.from === connector || route.to === connector).length;
}

export interface SwitchWalk {
  next: SwitchAhead | undefined;
  /**
   * The routes walked before the answer (from the start on), from each of
   * which the walk gives the same answer; none when the walk stopped at its
   * limit, from whose routes a walk would see farther.
   */
  walked: ReadonlySet<RouteHandle> | undefined;
}

/** The next switch facing the train (or turntable) from its leading axle's path; none within 2000 pieces. */
export function nextSwitchAhead(path: RouteHandle, find: FindElement): SwitchAhead | undefined {
  return nextSwitchWalk(path, find).next;
}

/** `nextSwitchAhead` with the routes it walked. */
export function nextSwitchWalk(path: RouteHandle, find: FindElement): SwitchWalk {
  const own = find(path.elementId);
  if (own instanceof RefExt && own.turntable() !== undefined) return { next: { pieceId: own.id, connector: path.entry }, walked: undefined };
  const walked = new Set<RouteHandle>([path]);
  const seen = new Set<string>([path.elementId]);
  let current = pathAfter(path, find);
  for (let step = 0; current !== undefined && step < MAX_SWITCH_WALK; step++) {
    const piece = find(current.elementId);
    if (!(piece instanceof RefExt) || seen.has(piece.id)) return { next: undefined, walked };
    seen.add(piece.id);
    if (piece.turntable() !== undefined || routesAt(piece, current.entry) > 1) return { next: { pieceId: piece.id, connector: current.entry }, walked };
    walked.add(current);
    current = pathAfter(current, find);
  }
  return { next: undefined, walked: current === undefined ? walked : undefined };
}
