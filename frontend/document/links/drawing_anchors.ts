// The anchors the drawing types offer to links, computed from their geometry
// in the element's own frame, and the position ids that name those places.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../elements/plan_element";
import { LinkAnchor } from "./link_types";

/** What path anchors need of one curve segment. */
export interface SegmentEnds {
  start: Vec3;
  end: Vec3;
  /** Unit tangent at the start and at the end, in the direction of travel. */
  startDirection: Vec3;
  endDirection: Vec3;
}

export interface SubPathEnds {
  closed: boolean;
  segments: readonly SegmentEnds[];
}

/**
 * Every segment start is a "path_point" (priority 1, position id
 * "sub,segment,start"); an open sub-path's first point and last end are
 * "path_endpoint"s (priority 0) pointing outwards.
 */
export function pathAnchors(subPaths: readonly SubPathEnds[], source?: PlanElement): LinkAnchor[] {
  const anchors: LinkAnchor[] = [];
  subPaths.forEach((subPath, s) => {
    subPath.segments.forEach((segment, k) => {
      const endpoint = !subPath.closed && k === 0;
      anchors.push(
        new LinkAnchor({
          position: segment.start,
          direction: endpoint ? segment.startDirection.negate() : segment.startDirection,
          hint: endpoint ? "path_endpoint" : "path_point",
          priority: endpoint ? 0 : 1,
          sourceElement: source,
          positionId: `${s},${k},start`,
        }),
      );
    });
    const last = subPath.segments.length - 1;
    const lastSegment = subPath.segments[last];
    if (!subPath.closed && lastSegment !== undefined) {
      anchors.push(
        new LinkAnchor({
          position: lastSegment.end,
          direction: lastSegment.endDirection,
          hint: "path_endpoint",
          priority: 0,
          sourceElement: source,
          positionId: `${s},${last},end`,
        }),
      );
    }
  });
  return anchors;
}

/**
 * The point a path position id names: "s,k,start" or "s,k,end"; an id of only
 * two numbers takes whichever end of that segment is nearer to the previous position.
 */
export function resolvePathPositionId(
  subPaths: readonly SubPathEnds[],
  positionId: string,
  previous: Vec3 | undefined,
): LinkAnchor | undefined {
  const [s, k, end] = positionId.split(",");
  const segment = subPaths[Number(s)]?.segments[Number(k)];
  if (segment === undefined || s === "" || k === "") return undefined;
  let atEnd: boolean;
  if (end === "start" || end === "end") atEnd = end === "end";
  else if (end === undefined) atEnd = previous !== undefined && previous.distanceSquared(segment.end) < previous.distanceSquared(segment.start);
  else return undefined;
  return new LinkAnchor({
    position: atEnd ? segment.end : segment.start,
    direction: atEnd ? segment.endDirection : segment.startDirection,
    hint: "path_point",
    priority: 1,
    positionId: `${s},${k},${atEnd ? "end" : "start"}`,
  });
}

/** The path position id of the segment end nearest to a point. */
export function nearestPathPositionId(subPaths: readonly SubPathEnds[], point: Vec3): string | undefined {
  let best: { id: string; distance: number } | undefined;
  subPaths.forEach((subPath, s) =>
    subPath.segments.forEach((segment, k) => {
      for (const [at, position] of [["start", segment.start], ["end", segment.end]] as const) {
        const distance = point.distanceSquared(position);
        if (best === undefined || distance < best.distance) best = { id: `${s},${k},${at}`, distance };
      }
    }),
  );
  return best?.id;
}

/** First point "connector_start" (link "a"), inner points "path_point", last point "connector_end" (link "b"). */
export function connectorLineAnchors(points: readonly Vec3[], source?: PlanElement): LinkAnchor[] {
  return points.map((position, i) => {
    const first = i === 0;
    const last = i === points.length - 1 && !first;
    if (first || last) {
      return new LinkAnchor({
        position,
        hint: first ? "connector_start" : "connector_end",
        priority: 1,
        sourceElement: source,
        linkId: first ? "a" : "b",
        sourceMarker: "source",
      });
    }
    return new LinkAnchor({ position, hint: "path_point", priority: 1.5, sourceElement: source });
  });
}

function boxPoint(positionId: string, width: number, height: number): Vec3 | undefined {
  const corners = [new Vec3(0, 0, 0), new Vec3(width, 0, 0), new Vec3(width, height, 0), new Vec3(0, height, 0)];
  if (positionId === "bb-center") return new Vec3(width / 2, height / 2, 0);
  const corner = /^bb-corner-([0-3])$/.exec(positionId);
  if (corner) return corners[Number(corner[1])];
  const middle = /^bb-mid-([0-3])$/.exec(positionId);
  if (middle) {
    const i = Number(middle[1]);
    return corners[i]!.lerp(corners[(i + 1) % 4]!, 0.5);
  }
  return undefined;
}

const BOX_IDS: readonly [string, string][] = [
  ["bb-corner", "bb-corner-0"],
  ["bb-corner", "bb-corner-1"],
  ["bb-corner", "bb-corner-2"],
  ["bb-corner", "bb-corner-3"],
  ["bb-midpoint", "bb-mid-0"],
  ["bb-midpoint", "bb-mid-1"],
  ["bb-midpoint", "bb-mid-2"],
  ["bb-midpoint", "bb-mid-3"],
  ["bb-center", "bb-center"],
];

/** The corners, edge midpoints and centre of a text box or shape of the given size, all priority 0. */
export function boxAnchors(width: number, height: number, source?: PlanElement): LinkAnchor[] {
  return BOX_IDS.map(
    ([hint, id]) =>
      new LinkAnchor({ position: boxPoint(id, width, height)!, hint, priority: 0, sourceElement: source, positionId: id }),
  );
}

export function resolveBoxPositionId(positionId: string, width: number, height: number): LinkAnchor | undefined {
  const position = boxPoint(positionId, width, height);
  const entry = BOX_IDS.find(([, id]) => id === positionId);
  return position === undefined || entry === undefined ? undefined : new LinkAnchor({ position, hint: entry[0], positionId });
}

/** Each point "polygon_point" (id "P" + index); the first and last point carry the direction along the polyline. */
export function polygonAnchors(points: readonly Vec3[], source?: PlanElement): LinkAnchor[] {
  return points.map((position, i) => {
    let direction: Vec3 | undefined;
    if (points.length > 1 && i === 0) direction = points[1]!.sub(position).normalize();
    else if (points.length > 1 && i === points.length - 1) direction = position.sub(points[i - 1]!).normalize();
    return new LinkAnchor({ position, direction, hint: "polygon_point", priority: 0, sourceElement: source, positionId: `P${i}` });
  });
}

/** "P" + i names point i; "E" + i + "," + j + "," + t the point at fraction t (clamped 0..1) from point i to point j. */
export function resolvePolygonPositionId(points: readonly Vec3[], positionId: string): LinkAnchor | undefined {
  if (positionId.startsWith("P")) {
    const position = points[Number(positionId.slice(1))];
    return position === undefined || positionId.length < 2
      ? undefined
      : new LinkAnchor({ position, hint: "polygon_point", positionId });
  }
  if (positionId.startsWith("E")) {
    const [i, j, t] = positionId.slice(1).split(",").map(Number);
    const from = points[i ?? -1];
    const to = points[j ?? -1];
    if (from === undefined || to === undefined || t === undefined || Number.isNaN(t)) return undefined;
    const fraction = Math.min(1, Math.max(0, t));
    return new LinkAnchor({ position: from.lerp(to, fraction), hint: "polygon_edge", positionId });
  }
  return undefined;
}

/** The polygon position id of the point nearest to a position. */
export function nearestPolygonPositionId(points: readonly Vec3[], point: Vec3): string | undefined {
  let best = -1;
  let bestDistance = Infinity;
  points.forEach((p, i) => {
    const distance = p.distanceSquared(point);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  });
  return best < 0 ? undefined : `P${best}`;
}

/** The anchor of a solid parametric element under a pick ray: the hit point as a target surface. */
export function faceAnchor(hit: Vec3, normal: Vec3 | undefined, source?: PlanElement): LinkAnchor {
  return new LinkAnchor({ position: hit, direction: normal, hint: "face", priority: 5, kind: "surface", usage: "target", sourceElement: source });
}

/** Anchors given in an element's own frame, brought into world space. */
export function toWorld(anchors: readonly LinkAnchor[], world: Mat4): LinkAnchor[] {
  return anchors.map((anchor) => anchor.transformed(world));
}
