// The area a stroked path covers: one quadrilateral per sampled edge, joins
// and caps as polygons (all counter-clockwise), and "stroke to path", the
// outline of their nonzero fill fitted with cubic Beziers.
//
// h = line width / 2; sampling tolerance e = 0.01 h; circles have
// clamp(⌈π / acos(1 − e/h)⌉, 8, 180) points.
import { Vec2 } from "../../platform/core/vec2";
import { fitCubics } from "./cubic_fit";
import { splitDashes } from "./dashes";
import { Path2d } from "./path2d";
import { closedSubPath } from "./path_split";
import { signedArea } from "./polygon_set";
import { simplifyPolyline } from "./polyline_simplify";
import { filledOutline } from "./region_fill";
import { LineSegment, nearestOnChord, type CurveSegment } from "./segment";
import type { StrokeStyle } from "./styles";
import type { SubPath } from "./sub_path";

/** A sampled stretch of a sub-path: its points, which of them are segment joints, and the end tangents. */
interface StrokePiece {
  points: Vec2[];
  joints: Set<Vec2>;
  closed: boolean;
  startTangent: Vec2 | undefined;
  endTangent: Vec2 | undefined;
}

const CORNER_TURN = 0.7;
const SMOOTH_TURN = 2 * Math.acos(0.99);

export function circlePointCount(halfWidth: number, tolerance = 0.01 * halfWidth): number {
  const ratio = 1 - tolerance / halfWidth;
  const count = ratio <= -1 ? 8 : Math.ceil(Math.PI / Math.acos(Math.max(-1, Math.min(1, ratio))));
  return Math.min(180, Math.max(8, Number.isFinite(count) ? count : 180));
}

function circle(centre: Vec2, h: number): Vec2[] {
  const n = circlePointCount(h);
  return Array.from({ length: n }, (_, i) => centre.add(new Vec2(Math.cos((2 * Math.PI * i) / n) * h, Math.sin((2 * Math.PI * i) / n) * h)));
}

function left(direction: Vec2): Vec2 {
  return new Vec2(-direction.y, direction.x);
}

function sampledPiece(sub: SubPath, e: number): StrokePiece | undefined {
  const segments = sub.segments;
  if (segments.length === 0) return undefined;
  const points: Vec2[] = [];
  const joints = new Set<Vec2>();
  const duplicate = e * 1e-3;
  segments.forEach((segment, i) => {
    const samples = segment.isStraight() ? [segment.a, segment.b] : simplifyPolyline(segment.samplePoints(true), 0.01, e);
    for (const [k, p] of samples.entries()) {
      if (points.length > 0 && points[points.length - 1]!.distance(p) <= duplicate) {
        if (k === 0 && i > 0) joints.add(points[points.length - 1]!);
        continue;
      }
      points.push(p);
      if (k === 0 && i > 0) joints.add(p);
    }
  });
  let closed = sub.closed;
  if (points.length > 1 && points[points.length - 1]!.distance(points[0]!) <= duplicate) {
    points.pop();
    closed = true;
  }
  if (closed) joints.add(points[0]!);
  return { points, joints, closed, startTangent: segments[0]!.tangentAt(0), endTangent: segments[segments.length - 1]!.tangentAt(1) };
}

function ccw(polygon: Vec2[]): Vec2[] | undefined {
  const area = signedArea(polygon);
  if (!(Math.abs(area) > 0)) return undefined;
  return area > 0 ? polygon : polygon.reverse();
}

/** The quadrilateral of an edge offset by ±h, with the given normals at its ends. */
function edgeQuad(a: Vec2, b: Vec2, na: Vec2, nb: Vec2, h: number): Vec2[] {
  return [a.addScaled(na, -h), b.addScaled(nb, -h), b.addScaled(nb, h), a.addScaled(na, h)];
}

function joinPolygon(p: Vec2, incoming: Vec2, outgoing: Vec2, h: number, style: StrokeStyle, marked: boolean): Vec2[] | undefined {
  const cos = Math.max(-1, Math.min(1, incoming.dot(outgoing)));
  const turnAngle = Math.acos(cos);
  if (turnAngle === 0) return undefined;
  const join = marked ? style.join : turnAngle <= SMOOTH_TURN ? "bevel" : "round";
  if (join === "round") return circle(p, h);
  // The outer side is to the right of a left turn and to the left of a right turn.
  const side = incoming.cross(outgoing) > 0 ? -1 : 1;
  const c1 = p.addScaled(left(incoming), side * h);
  const c2 = p.addScaled(left(outgoing), side * h);
  if (join === "miter" && 1 + cos > 1e-12) {
    const miterLength = 1 / Math.cos(turnAngle / 2);
    if (miterLength <= style.miterLimit) {
      const bisector = left(incoming).add(left(outgoing)).normalize();
      return [p, c1, p.addScaled(bisector, side * h * miterLength), c2];
    }
  }
  return [p, c1, c2];
}

function capPolygon(end: Vec2, outward: Vec2, h: number, style: StrokeStyle): Vec2[] | undefined {
  if (style.cap === "round") return circle(end, h);
  if (style.cap !== "square") return undefined;
  const n = left(outward);
  return [end.addScaled(n, -h), end.addScaled(n, -h).addScaled(outward, h), end.addScaled(n, h).addScaled(outward, h), end.addScaled(n, h)];
}

function piecePolygons(piece: StrokePiece, h: number, style: StrokeStyle, useTangents: boolean): Vec2[][] {
  const { points, closed } = piece;
  const out: Vec2[][] = [];
  const push = (polygon: Vec2[] | undefined) => {
    const oriented = polygon === undefined ? undefined : ccw(polygon);
    if (oriented !== undefined) out.push(oriented);
  };
  if (points.length === 1) {
    const p = points[0]!;
    if (style.cap === "round") push(circle(p, h));
    else if (style.cap === "square") push([p.add(new Vec2(-h, -h)), p.add(new Vec2(h, -h)), p.add(new Vec2(h, h)), p.add(new Vec2(-h, h))]);
    return out;
  }
  const edgeCount = closed ? points.length : points.length - 1;
  const direction = (i: number) => points[(i + 1) % points.length]!.sub(points[i]!).normalize();
  for (let i = 0; i < edgeCount; i++) {
    const a = points[i]!;
    const b = points[(i + 1) % points.length]!;
    const d = direction(i);
    let na = left(d);
    let nb = na;
    // The end edges of an open piece follow the curve's own end tangents when that keeps the quadrilateral sound.
    if (useTangents && !closed && i === 0 && piece.startTangent !== undefined && left(piece.startTangent).dot(na) > 0.9) na = left(piece.startTangent);
    if (useTangents && !closed && i === edgeCount - 1 && piece.endTangent !== undefined && left(piece.endTangent).dot(nb) > 0.9) nb = left(piece.endTangent);
    push(edgeQuad(a, b, na, nb, h));
  }
  const first = closed ? 0 : 1;
  const last = closed ? points.length - 1 : points.length - 2;
  for (let i = first; i <= last; i++) {
    const incoming = direction((i - 1 + points.length) % points.length);
    push(joinPolygon(points[i]!, incoming, direction(i), h, style, piece.joints.has(points[i]!)));
  }
  if (!closed) {
    const startOut = useTangents && piece.startTangent !== undefined ? piece.startTangent.negate() : direction(0).negate();
    const endOut = useTangents && piece.endTangent !== undefined ? piece.endTangent : direction(edgeCount - 1);
    push(capPolygon(points[0]!, startOut, h, style));
    push(capPolygon(points[points.length - 1]!, endOut, h, style));
  }
  return out;
}

/** Counter-clockwise polygons covering the stroke of the path; none when the half width is not positive. */
export function strokeOutline(path: Path2d, style: StrokeStyle): Vec2[][] {
  const h = style.lineWidth / 2;
  if (!(h > 0) || !Number.isFinite(h)) return [];
  const e = 0.01 * h;
  const polygons: Vec2[][] = [];
  for (const sub of path.subPaths) {
    const piece = sampledPiece(sub, e);
    if (piece === undefined) continue;
    if (style.dashes === undefined) {
      polygons.push(...piecePolygons(piece, h, style, true));
      continue;
    }
    const chain = piece.closed ? [...piece.points, piece.points[0]!] : piece.points;
    for (const dash of splitDashes(chain, style.dashes, style.dashOffset)) {
      polygons.push(...piecePolygons({ points: dash, joints: piece.joints, closed: false, startTangent: undefined, endTangent: undefined }, h, style, false));
    }
  }
  return polygons;
}

/** A closed loop cut at its corners (turns of at least 0.7 rad); a loop without corners is one piece. */
function cornerPieces(loop: readonly Vec2[]): Vec2[][] {
  const n = loop.length;
  const corners: number[] = [];
  for (let i = 0; i < n; i++) {
    const incoming = loop[i]!.sub(loop[(i - 1 + n) % n]!);
    const outgoing = loop[(i + 1) % n]!.sub(loop[i]!);
    if (Math.abs(Math.atan2(incoming.cross(outgoing), incoming.dot(outgoing))) >= CORNER_TURN) corners.push(i);
  }
  if (corners.length === 0) return [[...loop, loop[0]!]];
  return corners.map((c, k) => {
    const next = corners[(k + 1) % corners.length]!;
    const piece: Vec2[] = [];
    for (let i = c; ; i = (i + 1) % n) {
      piece.push(loop[i]!);
      if (i === next && piece.length > 1) break;
    }
    return piece;
  });
}

function fittedSegments(points: readonly Vec2[], tolerance: number): CurveSegment[] {
  if (points.length < 3) return [new LineSegment(points[0]!, points[points.length - 1]!)];
  return fitCubics(points, tolerance).map((cubic) => {
    const straight = nearestOnChord(cubic.a, cubic.b, cubic.c1).distance <= tolerance && nearestOnChord(cubic.a, cubic.b, cubic.c2).distance <= tolerance;
    return straight ? new LineSegment(cubic.a, cubic.b) : cubic;
  });
}

/** The outline of the stroke as a path: each loop cut at its corners, fitted with cubics, closed. */
export function strokeToPath(path: Path2d, style: StrokeStyle): Path2d {
  const polygons = strokeOutline(path, style);
  if (polygons.length === 0) return new Path2d();
  const tolerance = (style.lineWidth / 2) * 0.01 * 0.5;
  const subPaths = filledOutline(polygons).loops.map((loop) => closedSubPath(cornerPieces(loop).flatMap((piece) => fittedSegments(piece, tolerance))));
  return Path2d.of(subPaths);
}
