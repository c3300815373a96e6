// Route handles, what walkers (trains, annotations) hold while they move along
// the track: the route out of a connector of a piece, and the continuation
// onto the joined piece beyond either end of a route.
import type { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import type { Polyline3d } from "../geometry/polyline3d";
import type { TrackRoute } from "../model/track_route";
import { joinable } from "./connector_rule";
import { RefExt } from "./ref_ext";
import { bridgePorts, portAt } from "./turntable";

export interface RouteHandle {
  elementId: string;
  /** The connector the walker enters by, and the one it leaves by. */
  entry: string;
  exit: string;
  /** The placed route, from its `from` to its `to` connector. */
  polyline: Polyline3d;
  /** The walker goes from the route's `to` towards its `from`. */
  backwards: boolean;
  /** The piece's current world frame (live for pieces that move). */
  frame: () => Mat4;
}

export type FindElement = (id: string) => PlanElement | undefined;

function handleOf(piece: RefExt, route: TrackRoute, entry: string, exit: string, backwards: boolean): RouteHandle {
  return { elementId: piece.id, entry, exit, polyline: route.polyline, backwards, frame: () => piece.worldTransform(true) };
}

/** The length of the handle's route. */
export function handleLength(handle: RouteHandle): number {
  return handle.polyline.length;
}

/** The world position of `poseOnHandle(handle, distance)` alone (the same numbers). */
export function pointOnHandle(handle: RouteHandle, distance: number): Vec3 {
  return handle.frame().applyToPoint(handle.polyline.pointAt(handle.backwards ? handle.polyline.length - distance : distance));
}

/**
 * The direction and up of the last pose `keptPoseOnHandle` worked out, with
 * what they depend on: the polyline, its part (edge or end), the way along
 * it and the frame. Off the ends and within one edge of a polyline without
 * up vectors every pose has the same two (only the position moves).
 */
export class KeptDirection {
  polyline: Polyline3d | undefined = undefined;
  part = 0;
  backwards = false;
  frame: Mat4 | undefined = undefined;
  direction: Vec3 | undefined = undefined;
  up: Vec3 | undefined = undefined;
}

/**
 * `poseOnHandle(handle, distance)`, the same numbers, with the direction and
 * up taken from `kept` while the pose stands on the part of the same
 * polyline, walked the same way, in the same frame (a piece that does not
 * move keeps its frame); `kept` is updated otherwise. `point`, when given, is
 * `pointOnHandle(handle, distance)` worked out before (the pose's position).
 */
export function keptPoseOnHandle(handle: RouteHandle, distance: number, kept: KeptDirection, point?: Vec3): Pose {
  const polyline = handle.polyline;
  const along = handle.backwards ? polyline.length - distance : distance;
  const part = polyline.partAt(along);
  const m = handle.frame();
  if (part !== undefined && kept.polyline === polyline && kept.part === part && kept.backwards === handle.backwards && kept.frame === m) {
    return new Pose(point ?? m.applyToPoint(polyline.pointAt(along)), kept.direction, kept.up, true);
  }
  const pose = poseOnHandle(handle, distance);
  kept.polyline = part === undefined ? undefined : polyline;
  kept.part = part ?? 0;
  kept.backwards = handle.backwards;
  kept.frame = m;
  kept.direction = pose.direction;
  kept.up = pose.up;
  return pose;
}

/** The world pose at a distance from the handle's entry, facing the walking direction. */
export function poseOnHandle(handle: RouteHandle, distance: number): Pose {
  const pose = handle.polyline.poseAt(handle.backwards ? handle.polyline.length - distance : distance);
  const m = handle.frame();
  const direction = m.applyToDirection(handle.backwards ? pose.direction.negate() : pose.direction);
  return new Pose(m.applyToPoint(pose.position), direction, m.applyToDirection(pose.up));
}

function passagesOf(piece: RefExt): Map<string, string> | undefined {
  const rail = piece.sourceRail();
  if (rail === undefined) return undefined;
  const setting = piece.settingName;
  return (setting !== undefined ? rail.settings.get(setting) : undefined) ?? rail.settings.values().next().value;
}

/**
 * The route a walker takes out of a connector: for a turntable the bridge
 * when a bridge end is at that port, else the current setting's passage
 * (the first setting by default), else the first route touching the connector.
 */
export function routeOutOf(piece: RefExt, connector: string): RouteHandle | undefined {
  const model = piece.turntable();
  const rail = piece.sourceRail();
  if (rail === undefined) return undefined;
  if (model !== undefined) {
    const route = piece.placedRoutes()[0];
    if (route === undefined) return undefined;
    const [atFrom, atTo] = bridgePorts(model, rail, piece.bridgeAngleNow());
    if (atFrom === connector) return handleOf(piece, route, connector, atTo ?? route.to, false);
    if (atTo === connector) return handleOf(piece, route, connector, atFrom ?? route.from, true);
    return undefined;
  }
  const to = passagesOf(piece)?.get(connector);
  if (to !== undefined) {
    const route = piece.placedRoutes().find((r) => (r.from === connector && r.to === to) || (r.from === to && r.to === connector));
    if (route !== undefined) return handleOf(piece, route, connector, to, route.from !== connector);
  }
  const route = piece.placedRoutes().find((r) => r.from === connector || r.to === connector);
  if (route === undefined) return undefined;
  const backwards = route.from !== connector;
  return handleOf(piece, route, connector, backwards ? route.from : route.to, backwards);
}

/** The pose a walker leaves a piece by at a connector: a turntable's bridge end standing at that port. */
function leavingPose(piece: RefExt, connector: string): Pose | undefined {
  const model = piece.turntable();
  const rail = piece.sourceRail();
  if (model === undefined || rail === undefined) return piece.connectorPose(connector);
  const bridge = piece.bridgeTransform()!;
  for (const end of model.bridgeEnds) {
    const local = rail.connectors.get(end)!.position;
    if (portAt(model, rail, bridge.applyToPoint(local)) === connector) return piece.bridgeEndPose(end);
  }
  return undefined;
}

/**
 * The route on the piece joined at a connector, walking away from the joint.
 * The joint counts only when the neighbour links back; for pieces that move,
 * the two connector poses must also be joinable.
 */
export function routeBeyond(piece: RefExt, connector: string, find: FindElement): RouteHandle | undefined {
  const neighbourId = piece.connections.get(connector);
  const neighbour = neighbourId === undefined ? undefined : find(neighbourId);
  if (!(neighbour instanceof RefExt)) return undefined;
  const candidates: string[] = [];
  for (const [name, to] of neighbour.connections) if (to === piece.id) candidates.push(name);
  if (candidates.length === 0) return undefined;
  const moving = piece.isMoving() || neighbour.isMoving();
  if (candidates.length === 1 && !moving) {
    // One connector links back and nothing moves (no turntable either): the poses would choose nothing and check nothing. The piece's own connector must still be one of its rail's, as the pose asked for it.
    if (piece.sourceRail()?.connectors.get(connector) === undefined) return undefined;
    return routeOutOf(neighbour, candidates[0]!);
  }
  const ours = leavingPose(piece, connector);
  if (ours === undefined) return undefined;
  let joined = candidates[0]!;
  let best = Infinity;
  for (const name of candidates) {
    const distance = neighbour.connectorPose(name)?.position.distance(ours.position) ?? Infinity;
    if (distance < best) {
      best = distance;
      joined = name;
    }
  }
  if (moving) {
    const theirs = neighbour.connectorPose(joined);
    if (theirs === undefined || !joinable(ours, theirs)) return undefined;
  }
  return routeOutOf(neighbour, joined);
}

export interface TrackPlace {
  handle: RouteHandle;
  distance: number;
  /** The walking direction is reversed relative to the starting handle. */
  flipped: boolean;
}

const MAX_PIECES = 10_000;

/**
 * The place at a distance from a handle's entry: beyond its end the walk goes
 * on on the joined piece (by its setting), before its start backwards onto
 * the piece joined there; none at an open end.
 */
export function continueAlong(handle: RouteHandle, distance: number, find: FindElement): TrackPlace | undefined {
  let current = handle;
  let d = distance;
  let flipped = false;
  for (let step = 0; step < MAX_PIECES; step++) {
    const length = handleLength(current);
    if (d >= 0 && d <= length) return { handle: current, distance: d, flipped };
    const piece = find(current.elementId);
    if (!(piece instanceof RefExt)) return undefined;
    const beyondEnd = d > length;
    const next = routeBeyond(piece, beyondEnd ? current.exit : current.entry, find);
    if (next === undefined) return undefined;
    if (beyondEnd) d -= length;
    else {
      d = -d;
      flipped = !flipped;
    }
    current = next;
  }
  return undefined;
}
