// Mirroring placed pieces: each piece is reflected by a plan mirror and, where
// it can, replaced by its mirror twin ("counterpart"), kept as the same rail
// when it is its own mirror image ("symmetric"), kept as the same article
// turned to fit best when it belongs to a shipped module ("kept"), or turned
// into a custom piece with mirrored geometry ("copied"); a reshaped piece
// mirrors its own rail ("modified") and a piece whose module is not loaded is
// only moved ("unresolved"). Joins, height and cant profiles, the setting and
// the label are carried over through the connector mapping.
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { poseMatrix, scaleMatrix } from "../../document/elements/pose_matrix";
import type { Rail } from "../model/rail";
import { routeKey } from "../model/track_route";
import { poseMeeting } from "./placement";
import type { RefExt } from "./ref_ext";
import { isTrackLibraries } from "./track_libraries";

export type MirrorOutcome = "modified" | "counterpart" | "symmetric" | "kept" | "copied" | "unresolved";

export interface MirroredPiece {
  piece: RefExt;
  outcome: MirrorOutcome;
  /** Old connector name → new connector name. */
  mapping: Map<string, string>;
  /** The route direction flipped for these new route keys. */
  flipped: Set<string>;
}

const POSITION_TOLERANCE = 1;
const DIRECTION_TOLERANCE = (1 * Math.PI) / 180;
const ROUTE_FRACTIONS = [0.25, 0.5, 0.75];

interface RailCatalogue {
  railsOf(moduleName: string): Rail[];
  isShipped(moduleName: string): boolean;
}

/** What mirroring needs of the plan's library registry beyond a rail lookup. */
function catalogueOf(piece: RefExt): RailCatalogue {
  const modules = piece.context?.data.get("modules") as
    | { record?: (name: string) => { rails: Map<string, Rail> } | undefined; moduleOrigin?: (name: string) => string | undefined }
    | undefined;
  return {
    railsOf: (name) => [...(modules?.record?.(name)?.rails.values() ?? [])],
    isShipped: (name) => modules?.moduleOrigin?.(name) === "official",
  };
}

/** The twin named by the rail's `mirror`, or a rail of the module naming it. */
export function mirrorTwin(piece: RefExt, rail: Rail): Rail | undefined {
  const modules = piece.context?.data.get("modules");
  if (!isTrackLibraries(modules)) return undefined;
  const named = rail.mirrorName === undefined ? undefined : modules.findRail(piece.moduleName, rail.mirrorName);
  if (named !== undefined) return named;
  return catalogueOf(piece).railsOf(piece.moduleName).find((other) => other !== rail && other.mirrorName === rail.name);
}

interface WorldConnector {
  name: string;
  pose: Pose;
}

function mirroredConnectors(piece: RefExt, mirror: Mat4): WorldConnector[] {
  return [...piece.connectorPoses()].map(([name, pose]) => ({
    name,
    pose: new Pose(mirror.applyToPoint(pose.position), mirror.applyToDirection(pose.direction), mirror.applyToDirection(pose.up)),
  }));
}

function angleBetween(a: Vec3, b: Vec3): number {
  return Math.atan2(a.cross(b).length(), a.dot(b));
}

/** Route points of a piece in world space at the fractions, by route key. */
function routeSamples(piece: RefExt, transform: Mat4): Map<string, Vec3[]> {
  const out = new Map<string, Vec3[]>();
  for (const route of piece.placedRoutes()) {
    const L = route.polyline.length;
    out.set(routeKey(route), ROUTE_FRACTIONS.map((f) => transform.applyToPoint(route.polyline.poseAt(f * L).position)));
  }
  return out;
}

function worldRoutePoints(piece: RefExt, transform: Mat4): Vec3[] {
  return piece.placedRoutes().flatMap((route) => route.polyline.points.map((p) => transform.applyToPoint(p)));
}

/** The larger of the two one-sided greatest point distances. */
function drawingDifference(a: readonly Vec3[], b: readonly Vec3[]): number {
  const oneSided = (p: readonly Vec3[], q: readonly Vec3[]) => Math.max(0, ...p.map((x) => Math.min(...q.map((y) => x.distance(y)))));
  if (a.length === 0 || b.length === 0) return a.length === b.length ? 0 : Infinity;
  return Math.max(oneSided(a, b), oneSided(b, a));
}

interface Placement {
  pose: Pose;
  mapping: Map<string, string>;
  difference: number;
  routesMatch: boolean;
}

/** Every placement of the candidate rail whose connectors meet the mirrored connectors. */
function placements(piece: RefExt, candidate: Rail, mirror: Mat4, probe: RefExt): Placement[] {
  probe.railName = candidate.name;
  probe.modifiedRail = undefined;
  probe.heights = new Map();
  probe.cants = new Map();
  probe.markModified(true);
  const targets = mirroredConnectors(piece, mirror);
  const first = targets[0];
  if (first === undefined || candidate.connectors.size !== targets.length) return [];
  const mirroredSamples = routeSamples(piece, mirror.multiply(piece.worldTransform(true)));
  const mirroredDrawing = worldRoutePoints(piece, mirror.multiply(piece.worldTransform(true)));
  const out: Placement[] = [];
  for (const name of candidate.connectors.keys()) {
    const pose = poseMeeting(candidate, name, new Pose(first.pose.position, first.pose.direction.negate()));
    if (pose === undefined) continue;
    probe.setPoseParts(pose);
    const world = poseMatrix(probe.pose);
    const mapping = new Map<string, string>();
    for (const target of targets) {
      const match = [...candidate.connectors].find(([, c]) => {
        const p = world.applyToPoint(c.position);
        const d = world.applyToDirection(c.direction);
        return p.distance(target.pose.position) <= POSITION_TOLERANCE && angleBetween(d, target.pose.direction) <= DIRECTION_TOLERANCE;
      });
      if (match === undefined) break;
      mapping.set(target.name, match[0]);
    }
    if (mapping.size !== targets.length) continue;
    const samples = routeSamples(probe, world);
    let routesMatch = true;
    for (const route of piece.placedRoutes()) {
      const from = mapping.get(route.from)!;
      const to = mapping.get(route.to)!;
      const own = mirroredSamples.get(routeKey(route))!;
      const forward = samples.get(routeKey({ from, to }));
      const backward = samples.get(routeKey({ from: to, to: from }));
      const theirs = forward ?? (backward === undefined ? undefined : [...backward].reverse());
      if (theirs === undefined || !own.every((p, i) => p.distance(theirs[i]!) <= POSITION_TOLERANCE)) routesMatch = false;
    }
    out.push({ pose, mapping, difference: drawingDifference(mirroredDrawing, worldRoutePoints(probe, world)), routesMatch });
  }
  return out;
}

function best(list: readonly Placement[]): Placement | undefined {
  return list.reduce<Placement | undefined>((a, b) => (a === undefined || b.difference < a.difference ? b : a), undefined);
}

function carriedOver(piece: RefExt, copy: RefExt, mapping: ReadonlyMap<string, string>, rail: Rail, mirror: Mat4): Set<string> {
  copy.connections = new Map([...piece.connections].map(([name, to]) => [mapping.get(name) ?? name, to]));
  copy.heights = new Map([...piece.heights].map(([name, r]) => [mapping.get(name) ?? name, { ...r, cant: -r.cant, cantRate: -r.cantRate }]));
  const flipped = new Set<string>();
  copy.cants = new Map();
  for (const [key, values] of piece.cants) {
    const [from, to] = key.split(">");
    const a = mapping.get(from ?? "") ?? from ?? "";
    const b = mapping.get(to ?? "") ?? to ?? "";
    const stored = rail.paths.some((p) => p.from === a && p.to === b);
    if (stored) copy.cants.set(routeKey({ from: a, to: b }), values.map((v) => -v));
    else {
      copy.cants.set(routeKey({ from: b, to: a }), [...values].reverse().map((v) => -v));
      flipped.add(routeKey({ from: b, to: a }));
    }
  }
  const passages = piece.settingName === undefined ? undefined : piece.sourceRail()?.settings.get(piece.settingName);
  if (passages !== undefined) {
    const wanted = new Map([...passages].map(([from, to]) => [mapping.get(from) ?? from, mapping.get(to) ?? to]));
    const same = [...rail.settings].find(([, p]) => p.size === wanted.size && [...wanted].every(([f, t]) => p.get(f) === t));
    copy.settingName = same?.[0];
  }
  if (piece.textPosition !== undefined) {
    const world = mirror.multiply(piece.worldTransform(true)).applyToPoint(piece.textPosition);
    const inverse = copy.worldTransform(true).inverse();
    copy.textPosition = inverse === null ? piece.textPosition : inverse.applyToPoint(world);
  }
  if (piece.textRotation !== undefined) copy.textRotation = (360 - piece.textRotation) % 360;
  copy.profileRevision++;
  return flipped;
}

/** The mirrored replacement of one piece (same id); the mirror maps world space. */
export function mirrorPiece(piece: RefExt, mirror: Mat4): MirroredPiece {
  const identity = new Map(piece.connectorNames().map((name) => [name, name]));
  if (piece.modifiedRail !== undefined) {
    const copy = piece.transformedCopy(mirror) as RefExt | undefined;
    if (copy !== undefined) return { piece: copy, outcome: "modified", mapping: identity, flipped: new Set() };
  }
  const rail = piece.libraryRail();
  const copy = piece.clone() as RefExt;
  copy.context = piece.context;
  copy.parent = piece.parent;
  if (rail === undefined) {
    const origin = piece.worldTransform(true).applyToPoint(new Vec3());
    copy.setPoseParts(new Pose(piece.position.add(mirror.applyToPoint(origin).sub(origin)), piece.direction, piece.up));
    return { piece: copy, outcome: "unresolved", mapping: identity, flipped: new Set() };
  }
  const probe = piece.clone() as RefExt;
  probe.context = piece.context;
  const twin = mirrorTwin(piece, rail);
  const choose = (candidate: Rail, outcome: MirrorOutcome, placement: Placement): MirroredPiece => {
    copy.railName = candidate.name;
    copy.setPoseParts(placement.pose);
    const flipped = carriedOver(piece, copy, placement.mapping, candidate, mirror);
    copy.markModified(true);
    return { piece: copy, outcome, mapping: placement.mapping, flipped };
  };
  if (twin !== undefined) {
    const found = best(placements(piece, twin, mirror, probe).filter((p) => p.routesMatch));
    if (found !== undefined) return choose(twin, "counterpart", found);
  }
  const own = placements(piece, rail, mirror, probe).filter((p) => p.routesMatch);
  const hasStops = rail.subtype === "bumper_block";
  const symmetric = rail.paths.length > 0 && hasStops ? own[0] : best(own.filter((p) => p.difference <= 1));
  if (symmetric !== undefined && twin === undefined) return choose(rail, "symmetric", symmetric);
  const catalogue = catalogueOf(piece);
  if (twin === undefined && catalogue.isShipped(piece.moduleName)) {
    const fit = best(placements(piece, rail, mirror, probe));
    if (fit !== undefined) return choose(rail, "kept", fit);
    const origin = piece.worldTransform(true).applyToPoint(new Vec3());
    copy.setPoseParts(new Pose(piece.position.add(mirror.applyToPoint(origin).sub(origin)), piece.direction, piece.up));
    return { piece: copy, outcome: "kept", mapping: identity, flipped: new Set() };
  }
  const custom = piece.clone() as RefExt;
  custom.context = piece.context;
  custom.parent = piece.parent;
  custom.setModifiedRail(rail.clone() as Rail);
  const mirrored = custom.transformedCopy(mirror) as RefExt | undefined;
  if (mirrored === undefined) return { piece: copy, outcome: "unresolved", mapping: identity, flipped: new Set() };
  return { piece: mirrored, outcome: "copied", mapping: identity, flipped: new Set() };
}

/** The reflection about the vertical (horizontal mirror) or horizontal line through a centre. */
export function reflection(centre: Vec3, horizontally: boolean): Mat4 {
  const flip = horizontally ? scaleMatrix(-1, 1, 1) : scaleMatrix(1, -1, 1);
  return Mat4.translation(centre.x, centre.y, 0).multiply(flip).multiply(Mat4.translation(-centre.x, -centre.y, 0));
}
