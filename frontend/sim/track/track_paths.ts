// The placed track as a running train sees it: a route of a piece taken in one
// direction (a `RouteHandle`), the route a train continues on beyond either end
// of it by the pieces' active switch settings, and whether an end is open.
// A switch whose active setting opens no passage from the connector a train
// enters by does not take the train: for the train that end is open.
// Handles never change once made, so the continuation beyond each end of a
// handle and its reversal are worked out once and kept with it (between pieces
// that do not move): the axles of a train crossing a joint one after another
// share one answer. A change of the track makes trains re-read their paths,
// which gives new handles and so drops what was kept.
import type { Mat4 } from "../../platform/core/mat4";
import type { PlanElement } from "../../document/elements/plan_element";
import { routeBeyond, type FindElement, type RouteHandle } from "../../track/placed/route_handle";
import { RefExt } from "../../track/placed/ref_ext";
import type { TrackRoute } from "../../track/model/track_route";

export type { FindElement, RouteHandle };

/**
 * The piece's world frame: read live for pieces that move, taken once for the
 * others (a change re-reads the paths). Decided on first use, so that walks
 * that never ask for a frame (band and wire searches) do not pay for it.
 */
function frameOf(piece: RefExt): RouteHandle["frame"] {
  // One call answers (every pose of every axle asks): the frame once taken, or read live.
  let moving: boolean | undefined;
  let world: Mat4 | undefined;
  return () => {
    if (world !== undefined) return world;
    if ((moving ??= piece.isMoving())) return piece.worldTransform(true);
    return (world = piece.worldTransform(true));
  };
}

/** The first of the routes joining the two connectors, either way round. */
export function routeBetween(routes: readonly TrackRoute[], entry: string, exit: string): TrackRoute | undefined {
  for (const r of routes) if ((r.from === entry && r.to === exit) || (r.from === exit && r.to === entry)) return r;
  return undefined;
}

/** The route of a piece from connector `entry` to connector `exit`; none when the piece has no such route. */
export function pathOn(element: PlanElement | undefined, entry: string, exit: string): RouteHandle | undefined {
  if (!(element instanceof RefExt)) return undefined;
  const route = routeBetween(element.placedRoutes(), entry, exit);
  if (route === undefined) return undefined;
  const backwards = route.from !== entry;
  return { elementId: element.id, entry, exit, polyline: route.polyline, backwards, frame: frameOf(element) };
}

/**
 * The routes of a piece touching a connector, each taken away from it
 * (`away`) or towards it, in the order of the piece's routes: the handles
 * `pathOn` gives, from one reading of the routes and with one frame.
 */
export function pathsAt(piece: RefExt, connector: string, away: boolean): RouteHandle[] {
  return pathsAtKnown(piece, connector, away, HANDLES);
}

/** What `pathsAtKnown` asks: whether a route of a piece taken from `entry` to `exit` is known, and what to make of a new handle. */
export interface KnownPaths<T> {
  known(pieceId: string, entry: string, exit: string): T | undefined;
  make(handle: RouteHandle): T;
}

const HANDLES: KnownPaths<RouteHandle> = { known: () => undefined, make: (handle) => handle };

/**
 * What `pathsAt` gives, each route first asked of `paths.known` by its
 * connectors: a handle is made (and given to `paths.make`) only for the
 * routes it does not know, so that a walk over track it has seen makes none.
 */
export function pathsAtKnown<T>(piece: RefExt, connector: string, away: boolean, paths: KnownPaths<T>): T[] {
  const routes = piece.placedRoutes();
  // Most connectors have one route: the list is made to its length (a list grown by pushing takes room for many), as walks keep them.
  let first: T | undefined;
  let count = 0;
  let list: T[] | undefined;
  let frame: RouteHandle["frame"] | undefined;
  for (const route of routes) {
    if (route.from !== connector && route.to !== connector) continue;
    const other = route.from === connector ? route.to : route.from;
    const entry = away ? connector : other;
    const exit = away ? other : connector;
    let path = paths.known(piece.id, entry, exit);
    if (path === undefined) {
      const taken = routeBetween(routes, entry, exit)!;
      path = paths.make({ elementId: piece.id, entry, exit, polyline: taken.polyline, backwards: taken.from !== entry, frame: (frame ??= frameOf(piece)) });
    }
    if (count === 0) first = path;
    else if (count === 1) list = [first!, path];
    else list!.push(path);
    count++;
  }
  return count === 0 ? [] : count === 1 ? [first!] : list!;
}

/** Each handle's reversal (both ways) and its continuation beyond its exit (null: an open end). */
const reversals = new WeakMap<RouteHandle, RouteHandle>();
const continuations = new WeakMap<RouteHandle, RouteHandle | null>();

/** The same route taken the other way. */
export function reversedPath(path: RouteHandle): RouteHandle {
  const known = reversals.get(path);
  if (known !== undefined) return known;
  const reversed = { ...path, entry: path.exit, exit: path.entry, backwards: !path.backwards };
  reversals.set(path, reversed);
  reversals.set(reversed, path);
  return reversed;
}

/** The path re-read from the piece (after the track changed or a moving frame turned); none when its route is gone. */
export function rereadPath(path: RouteHandle, find: FindElement): RouteHandle | undefined {
  return pathOn(find(path.elementId), path.entry, path.exit);
}

/** Whether the piece's active setting lets a train in by `connector` (pieces without settings and turntables always do). */
function settingAdmits(piece: RefExt, connector: string): boolean {
  const rail = piece.sourceRail();
  if (rail === undefined || piece.turntable() !== undefined || rail.settings.size === 0) return true;
  const setting = piece.settingName;
  const passages = (setting !== undefined ? rail.settings.get(setting) : undefined) ?? rail.settings.values().next().value;
  return passages === undefined || passages.get(connector) !== undefined;
}

/** The path a train takes on beyond the exit of `path`, walking away from the joint; none at an open end. */
export function pathAfter(path: RouteHandle, find: FindElement): RouteHandle | undefined {
  const known = continuations.get(path);
  if (known !== undefined) return known ?? undefined;
  const piece = find(path.elementId);
  if (!(piece instanceof RefExt)) return undefined;
  const next = routeBeyond(piece, path.exit, find);
  const neighbour = next === undefined ? undefined : find(next.elementId);
  const answer = next !== undefined && neighbour instanceof RefExt && settingAdmits(neighbour, next.entry) ? { ...next, frame: frameOf(neighbour) } : undefined;
  const lasting = !piece.isMoving() && !(neighbour instanceof RefExt && neighbour.isMoving());
  if (lasting) continuations.set(path, answer ?? null);
  return answer;
}

/** The path a train backs onto before the entry of `path`, taken in the same direction (arriving at the joint); none at an open end. */
export function pathBefore(path: RouteHandle, find: FindElement): RouteHandle | undefined {
  const beyond = pathAfter(reversedPath(path), find);
  return beyond === undefined ? undefined : reversedPath(beyond);
}
