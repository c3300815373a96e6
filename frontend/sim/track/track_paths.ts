// The placed track as a running train sees it: a route of a piece taken in one
// direction (a `RouteHandle`), the route a train continues on beyond either end
// of it by the pieces' active switch settings, and whether an end is open.
// A switch whose active setting opens no passage from the connector a train
// enters by does not take the train: for the train that end is open.
import type { PlanElement } from "../../document/elements/plan_element";
import { routeBeyond, type FindElement, type RouteHandle } from "../../track/placed/route_handle";
import { RefExt } from "../../track/placed/ref_ext";

export type { FindElement, RouteHandle };

/**
 * The piece's world frame: read live for pieces that move, taken once for the
 * others (a change re-reads the paths). Decided on first use, so that walks
 * that never ask for a frame (band and wire searches) do not pay for it.
 */
function frameOf(piece: RefExt): RouteHandle["frame"] {
  let frame: RouteHandle["frame"] | undefined;
  const decide = (): RouteHandle["frame"] => {
    if (piece.isMoving()) return () => piece.worldTransform(true);
    const world = piece.worldTransform(true);
    return () => world;
  };
  return () => (frame ??= decide())();
}

/** The route of a piece from connector `entry` to connector `exit`; none when the piece has no such route. */
export function pathOn(element: PlanElement | undefined, entry: string, exit: string): RouteHandle | undefined {
  if (!(element instanceof RefExt)) return undefined;
  const routes = element.placedRoutes();
  const route = routes.find((r) => (r.from === entry && r.to === exit) || (r.from === exit && r.to === entry));
  if (route === undefined) return undefined;
  const backwards = route.from !== entry;
  return { elementId: element.id, entry, exit, polyline: route.polyline, backwards, frame: frameOf(element) };
}

/** The same route taken the other way. */
export function reversedPath(path: RouteHandle): RouteHandle {
  return { ...path, entry: path.exit, exit: path.entry, backwards: !path.backwards };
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
  const piece = find(path.elementId);
  if (!(piece instanceof RefExt)) return undefined;
  const next = routeBeyond(piece, path.exit, find);
  if (next === undefined) return undefined;
  const neighbour = find(next.elementId);
  return neighbour instanceof RefExt && settingAdmits(neighbour, next.entry) ? { ...next, frame: frameOf(neighbour) } : undefined;
}

/** The path a train backs onto before the entry of `path`, taken in the same direction (arriving at the joint); none at an open end. */
export function pathBefore(path: RouteHandle, find: FindElement): RouteHandle | undefined {
  const beyond = pathAfter(reversedPath(path), find);
  return beyond === undefined ? undefined : reversedPath(beyond);
}
