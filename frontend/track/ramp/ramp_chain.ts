// The chain a ramp is laid on: the selected pieces in track order, each with
// its entry and exit connector, its horizontal length, and the chain's centre
// line in the plan (the routes walked in chain order, flattened).
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "../geometry/polyline3d";
import type { TrackRoute } from "../model/track_route";
import type { RefExt } from "../placed/ref_ext";

export interface ChainLink {
  piece: RefExt;
  entry: string;
  exit: string;
  /** The route between entry and exit, when the piece has one. */
  route: TrackRoute | undefined;
  /** Horizontal length from entry to exit. */
  length: number;
}

export type ChainResult = { ok: true; links: ChainLink[] } | { ok: false; error: string };

/** The partner of a connector by the piece's first route touching it. */
function partnerOf(piece: RefExt, connector: string): string | undefined {
  for (const route of piece.placedRoutes()) {
    if (route.from === connector) return route.to;
    if (route.to === connector) return route.from;
  }
  return undefined;
}

/** The horizontal length of a polyline (its points projected on the plane). */
export function planLength(polyline: Polyline3d): number {
  let sum = 0;
  for (let i = 1; i < polyline.points.length; i++) {
    const a = polyline.points[i - 1]!;
    const b = polyline.points[i]!;
    sum += Math.hypot(b.x - a.x, b.y - a.y);
  }
  return sum;
}

/** The horizontal length between entry and exit: along the route, or along the entry direction. */
export function pieceLength(piece: RefExt, entry: string, exit: string, route: TrackRoute | undefined): number {
  if (route !== undefined) return planLength(route.polyline);
  const a = piece.localConnectorPose(entry);
  const b = piece.localConnectorPose(exit);
  if (a === undefined || b === undefined) return 0;
  const direction = new Vec3(a.direction.x, a.direction.y, 0);
  const unit = direction.length() > 0 ? direction.normalize() : direction;
  return Math.abs(b.position.sub(a.position).dot(unit));
}

function routeOf(piece: RefExt, entry: string, exit: string): TrackRoute | undefined {
  return piece.placedRoutes().find((r) => (r.from === entry && r.to === exit) || (r.from === exit && r.to === entry));
}

function link(piece: RefExt, entry: string, exit: string): ChainLink {
  const route = routeOf(piece, entry, exit);
  return { piece, entry, exit, route, length: pieceLength(piece, entry, exit, route) };
}

/** The connector of `piece` joined to `other`, when they link both ways. */
function jointTo(piece: RefExt, other: RefExt): string | undefined {
  for (const [name, to] of piece.connections) {
    if (to === other.id && [...other.connections.values()].includes(piece.id)) return name;
  }
  return undefined;
}

/**
 * Orders the pieces along the track. A single piece uses its first connector
 * and its partner; several pieces must form one unbranched chain.
 */
export function buildChain(pieces: readonly RefExt[], log: (message: string) => void = console.warn): ChainResult {
  if (pieces.length === 0) return { ok: false, error: "could not find a path" };
  if (pieces.length === 1) {
    const piece = pieces[0]!;
    const first = piece.connectorNames()[0];
    const partner = first === undefined ? undefined : partnerOf(piece, first);
    if (first === undefined || partner === undefined) {
      log("ramp editor: element without a usable A/B connector pair");
      return { ok: false, error: "could not find a path" };
    }
    return { ok: true, links: [link(piece, first, partner)] };
  }
  const neighbours = new Map<RefExt, RefExt[]>();
  for (const piece of pieces) neighbours.set(piece, pieces.filter((other) => other !== piece && jointTo(piece, other) !== undefined));
  const ends = pieces.filter((piece) => neighbours.get(piece)!.length === 1);
  if (ends.length !== 2 || pieces.some((piece) => neighbours.get(piece)!.length > 2)) return { ok: false, error: "could not find a path" };
  const order: RefExt[] = [ends[0]!];
  while (order.length < pieces.length) {
    const last = order[order.length - 1]!;
    const next = neighbours.get(last)!.find((piece) => !order.includes(piece));
    if (next === undefined) return { ok: false, error: "could not find a path" };
    order.push(next);
  }
  const links: ChainLink[] = [];
  for (let i = 0; i < order.length; i++) {
    const piece = order[i]!;
    const previous = order[i - 1];
    const next = order[i + 1];
    let entry = previous === undefined ? undefined : jointTo(piece, previous);
    let exit = next === undefined ? undefined : jointTo(piece, next);
    if (entry === undefined && exit !== undefined) entry = partnerOf(piece, exit);
    if (exit === undefined && entry !== undefined) exit = partnerOf(piece, entry);
    if (entry === undefined || exit === undefined) {
      log("ramp editor: element without a usable A/B connector pair");
      return { ok: false, error: "could not find a path" };
    }
    links.push(link(piece, entry, exit));
  }
  return { ok: true, links };
}

export function chainLength(links: readonly ChainLink[]): number {
  return links.reduce((sum, l) => sum + l.length, 0);
}

/** The chain's centre line in world space, flattened onto z = 0, walked from the first entry to the last exit. */
export function centreLine(links: readonly ChainLink[]): Polyline3d {
  const line = new Polyline3d();
  for (const l of links) {
    const world = l.piece.worldTransform(true);
    let points: Vec3[];
    if (l.route !== undefined) {
      points = l.route.polyline.points.map((p) => world.applyToPoint(p));
      if (l.route.from !== l.entry) points.reverse();
    } else {
      const a = l.piece.connectorPose(l.entry);
      const b = l.piece.connectorPose(l.exit);
      points = a === undefined || b === undefined ? [] : [a.position, b.position];
    }
    for (const p of points) {
      const flat = new Vec3(p.x, p.y, 0);
      const last = line.points[line.points.length - 1];
      if (last === undefined || last.distance(flat) > 1e-6) line.addPoint(flat);
    }
  }
  return line;
}
