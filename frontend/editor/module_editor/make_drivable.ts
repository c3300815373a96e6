// The module editor's working copy of a rail ("draft": its loose track
// segments, connectors and drawings, all in the rail's frame) and "Make
// Element Drivable", which rebuilds the rail from the draft: ids for every
// element, routes walked from every connector into the piece over segments
// that meet end to end, and the switch settings of the rail's kind.
import { Mat4 } from "../../platform/core/mat4";
import type { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { scaleMatrix } from "../../document/elements/pose_matrix";
import { PositionedElement } from "../../document/elements/positioned_element";
import { Connector } from "../../track/model/connector";
import type { Rail } from "../../track/model/rail";
import { RoutePath } from "../../track/model/route_path";
import { deriveSettings } from "../../track/model/switch_settings";
import { transformPose, type TrackSegment } from "../../track/model/track_segments";
import { OK, type Status } from "../../track/model/status";

/** A segment end nearer than this to the current point continues the route. */
export const JOIN_DISTANCE = 0.5;
/** Directions whose dot product is within this of ±1 count as opposite or equal. */
const DIRECTION_TOLERANCE = 0.001;

export interface RailDraft {
  connectors: Connector[];
  /** Track segments in the rail's frame, in the order of the routes they came from. */
  segments: TrackSegment[];
  /** Everything else the rail draws. */
  drawings: PlanElement[];
}

/** The rail's elements as loose copies: every segment of every route (once), its connectors and drawings. */
export function draftOf(rail: Rail): RailDraft {
  const seen = new Set<TrackSegment>();
  const segments: TrackSegment[] = [];
  for (const path of rail.paths) {
    for (const segment of path.segments()) {
      if (seen.has(segment)) continue;
      seen.add(segment);
      const copy = segment.clone() as TrackSegment;
      copy.isTrack = true;
      segments.push(copy);
    }
  }
  return {
    connectors: [...rail.connectors.values()].map((connector) => connector.clone() as Connector),
    segments,
    drawings: (rail.children ?? []).map((child) => child.clone()),
  };
}

/** An independent copy of a draft. */
export function copyDraft(draft: RailDraft): RailDraft {
  return {
    connectors: draft.connectors.map((connector) => connector.clone() as Connector),
    segments: draft.segments.map((segment) => segment.clone() as TrackSegment),
    drawings: draft.drawings.map((drawing) => drawing.clone()),
  };
}

/** The lowest "c" + number not yet a connector's name. */
export function nextConnectorId(connectors: readonly Connector[]): string {
  const taken = new Set(connectors.map((connector) => connector.name));
  let n = 0;
  while (taken.has(`c${n}`)) n++;
  return `c${n}`;
}

/** Clears duplicate ids (the first keeps its id) and gives every element without one the lowest free decimal number. */
export function assignIds(elements: readonly PlanElement[]): void {
  const taken = new Set<string>();
  const missing: PlanElement[] = [];
  for (const element of elements) {
    if (element.id === "" || taken.has(element.id)) missing.push(element);
    else taken.add(element.id);
  }
  let n = 0;
  for (const element of missing) {
    while (taken.has(String(n))) n++;
    element.id = String(n);
    taken.add(element.id);
  }
}

const unit = (v: Vec3) => v.normalize();

/**
 * The routes of the draft: from every connector, travelling into the piece,
 * the untaken segment with an end within 0.5 whose outward direction there is
 * opposite to the travel is walked to its other end, and so on; a route ends
 * at a connector within 0.5 facing the travel direction (else its `to` is
 * empty). A connector starts routes until none is found; each segment is used once.
 */
export function buildRoutes(connectors: readonly Connector[], segments: readonly TrackSegment[]): RoutePath[] {
  const taken = new Set<TrackSegment>();
  const routes: RoutePath[] = [];
  const nextSegment = (point: Vec3, travel: Vec3): { segment: TrackSegment; end: Vec3; out: Vec3 } | undefined => {
    for (const segment of segments) {
      if (taken.has(segment)) continue;
      const ends = segment.ends();
      if (ends.start.distance(point) <= JOIN_DISTANCE && unit(ends.startOut).dot(travel) <= -1 + DIRECTION_TOLERANCE) return { segment, end: ends.end, out: unit(ends.endOut) };
      if (ends.end.distance(point) <= JOIN_DISTANCE && unit(ends.endOut).dot(travel) <= -1 + DIRECTION_TOLERANCE) return { segment, end: ends.start, out: unit(ends.startOut) };
    }
    return undefined;
  };
  for (const start of connectors) {
    for (;;) {
      let point = start.position;
      let travel = unit(start.direction).negate();
      const walked: TrackSegment[] = [];
      for (let next = nextSegment(point, travel); next !== undefined; next = nextSegment(point, travel)) {
        taken.add(next.segment);
        walked.push(next.segment);
        point = next.end;
        travel = next.out;
      }
      if (walked.length === 0) break;
      const end = connectors.find((connector) => connector.position.distance(point) <= JOIN_DISTANCE && unit(connector.direction).dot(travel) >= 1 - DIRECTION_TOLERANCE);
      const route = new RoutePath();
      route.id = `p${routes.length}`;
      route.from = start.name;
      route.to = end?.name ?? "";
      for (const segment of walked) route.addSegment(segment.clone() as TrackSegment);
      routes.push(route);
    }
  }
  return routes;
}

/** The rail rebuilt from the draft: routes, the connector elements, the rest as drawings, and the settings of its kind. */
export function makeDrivable(rail: Rail, draft: RailDraft): Rail {
  assignIds([...draft.connectors, ...draft.segments, ...draft.drawings]);
  const routes = buildRoutes(draft.connectors, draft.segments);
  const used = new Set(routes.flatMap((route) => route.segments().map((segment) => segment.id)));
  const out = rail.clone() as Rail;
  out.paths = [];
  out.connectors = new Map();
  for (const route of routes) out.addPath(route);
  for (const connector of draft.connectors) out.addConnector(connector.clone() as Connector);
  const drawings = [...draft.segments.filter((segment) => !used.has(segment.id)), ...draft.drawings].map((element) => {
    const copy = element.clone();
    copy.parent = out;
    return copy;
  });
  out.children = drawings.length > 0 ? drawings : undefined;
  out.settings = deriveSettings(out);
  out.markModified();
  return out;
}

/**
 * Mirrors the whole draft "horizontally" (left and right swap: about the
 * vertical line) or "vertically" (about the horizontal line) through the
 * centre of its connectors (the origin without any); a segment that cannot
 * be mirrored fails before anything changes.
 */
export function mirrorDraft(draft: RailDraft, direction: "horizontally" | "vertically"): Status {
  const points = draft.connectors.map((connector) => connector.position);
  const cx = points.length === 0 ? 0 : points.reduce((sum, p) => sum + p.x, 0) / points.length;
  const cy = points.length === 0 ? 0 : points.reduce((sum, p) => sum + p.y, 0) / points.length;
  const flip = direction === "horizontally" ? scaleMatrix(-1, 1, 1) : scaleMatrix(1, -1, 1);
  const m = Mat4.translation(cx, cy, 0).multiply(flip).multiply(Mat4.translation(-cx, -cy, 0));
  const segments = draft.segments.map((segment) => segment.clone() as TrackSegment);
  for (const segment of segments) {
    const status = segment.transformBy(m);
    if (!status.ok) return status;
  }
  draft.segments.splice(0, draft.segments.length, ...segments);
  for (const connector of draft.connectors) connector.setPoseParts(transformPose(connector.pose, m));
  draft.drawings = draft.drawings.map((drawing) => (drawing instanceof PositionedElement ? (drawing.transformedCopy(m) ?? drawing) : drawing));
  return OK;
}
