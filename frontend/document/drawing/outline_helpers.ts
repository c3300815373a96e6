// The shared 2-D outline helpers of drawing elements and the 2-D symbols of
// parametric objects. Each adds closed loops to a path (a list of point
// loops) and leaves the path unchanged for degenerate input.
import { combineLoops, UNION } from "../../platform/core/combine_loops";
import { Vec2 } from "../../platform/core/vec2";
import type { Rgba } from "../syntax/attribute_texts";

export type Loops = Vec2[][];

export type PathStyle = { kind: "fill"; color: Rgba } | { kind: "line"; color: Rgba; width: number; dash?: readonly number[] };

export interface StyledPath {
  path: Loops;
  style: PathStyle;
}

/** A path filled with a colour and no line. */
export function filledPath(path: Loops, color: Rgba): StyledPath {
  return { path, style: { kind: "fill", color } };
}

/** A path drawn as lines of a colour, width and optional dash pattern. */
export function linedPath(path: Loops, color: Rgba, width: number, dash?: readonly number[]): StyledPath {
  return { path, style: dash === undefined ? { kind: "line", color, width } : { kind: "line", color, width, dash } };
}

export function loopArea(loop: readonly Vec2[]): number {
  let twice = 0;
  for (let i = 0; i < loop.length; i++) {
    const a = loop[i]!;
    const b = loop[(i + 1) % loop.length]!;
    twice += a.x * b.y - b.x * a.y;
  }
  return twice / 2;
}

function ccw(loop: Vec2[]): Vec2[] {
  return loopArea(loop) < 0 ? [...loop].reverse() : loop;
}

/** Unites pieces into loops (counter-clockwise outlines, clockwise holes); the pieces themselves when the union fails. */
export function unitePieces(pieces: Loops): Loops {
  const usable = pieces.filter((p) => p.length >= 3 && Math.abs(loopArea(p)) > 0).map(ccw);
  if (usable.length <= 1) return usable;
  const united = combineLoops(usable.map((piece) => [piece]), [UNION]);
  return united?.[0] ?? usable;
}

function perpendicular(v: Vec2): Vec2 {
  return new Vec2(-v.y, v.x);
}

function direction(a: Vec2, b: Vec2): Vec2 | undefined {
  const d = b.sub(a);
  const length = d.length();
  return length > 1e-12 ? d.scale(1 / length) : undefined;
}

/** The polylines (each of at least 2 points) stroked with butt caps and bevel joins, as outline loops; loops below c x (w/2)^2 in area are dropped (none when c <= 0). */
export function strokeOutline(path: Loops, polylines: readonly (readonly Vec2[])[], width: number, minimumFactor = 0.1): void {
  if (width <= 0) return;
  const half = width / 2;
  const pieces: Loops = [];
  for (const line of polylines) {
    if (line.length < 2) continue;
    let previous: Vec2 | undefined;
    for (let i = 0; i + 1 < line.length; i++) {
      const a = line[i]!;
      const b = line[i + 1]!;
      const d = direction(a, b);
      if (d === undefined) continue;
      const n = perpendicular(d).scale(half);
      pieces.push([a.add(n), a.sub(n), b.sub(n), b.add(n)]);
      if (previous !== undefined) {
        const pn = perpendicular(previous).scale(half);
        pieces.push([a, a.add(pn), a.add(n)], [a, a.sub(n), a.sub(pn)]);
      }
      previous = d;
    }
  }
  const minimum = minimumFactor * half * half;
  for (const loop of unitePieces(pieces)) if (minimumFactor <= 0 || Math.abs(loopArea(loop)) >= minimum) path.push(loop);
}

export interface StrokeShape {
  cap: "butt" | "round" | "square";
  join: "miter" | "round" | "bevel";
  miterLimit: number;
}

const ROUND_STEPS = 12;

function disc(centre: Vec2, radius: number): Vec2[] {
  return Array.from({ length: ROUND_STEPS }, (_, i) => centre.add(new Vec2(Math.cos((2 * Math.PI * i) / ROUND_STEPS), Math.sin((2 * Math.PI * i) / ROUND_STEPS)).scale(radius)));
}

/** The overlapping pieces of a stroke with caps and joins (a closed line joins its last point to its first). */
export function styledStrokePieces(points: readonly Vec2[], closed: boolean, width: number, shape: StrokeShape): Loops {
  const half = width / 2;
  const line = points.filter((p, i) => i === 0 || p.sub(points[i - 1]!).length() > 1e-12);
  if (closed && line.length > 2 && line[0]!.sub(line[line.length - 1]!).length() > 1e-12) line.push(line[0]!);
  const pieces: Loops = [];
  const directions: Vec2[] = [];
  for (let i = 0; i + 1 < line.length; i++) directions.push(direction(line[i]!, line[i + 1]!)!);
  if (directions.length === 0) return pieces;
  directions.forEach((d, i) => {
    let a = line[i]!;
    let b = line[i + 1]!;
    if (!closed && shape.cap === "square") {
      if (i === 0) a = a.sub(d.scale(half));
      if (i === directions.length - 1) b = b.add(d.scale(half));
    }
    const n = perpendicular(d).scale(half);
    pieces.push([a.add(n), a.sub(n), b.sub(n), b.add(n)]);
  });
  const joins: [Vec2, Vec2, Vec2][] = [];
  for (let i = 1; i < directions.length; i++) joins.push([line[i]!, directions[i - 1]!, directions[i]!]);
  if (closed && directions.length > 1) joins.push([line[0]!, directions[directions.length - 1]!, directions[0]!]);
  for (const [at, incoming, outgoing] of joins) {
    const turn = incoming.x * outgoing.y - incoming.y * outgoing.x;
    if (Math.abs(turn) < 1e-12 && incoming.dot(outgoing) > 0) continue;
    if (shape.join === "round") {
      pieces.push(disc(at, half));
      continue;
    }
    // The outer side of the turn: left of the path for a right turn.
    const side = turn < 0 ? 1 : -1;
    const p = at.add(perpendicular(incoming).scale(side * half));
    const q = at.add(perpendicular(outgoing).scale(side * half));
    pieces.push(side > 0 ? [at, p, q] : [at, q, p]);
    if (shape.join === "miter") {
      const cosine = incoming.dot(outgoing);
      const miterRatio = 1 / Math.sqrt(Math.max(1e-12, (1 + cosine) / 2));
      if (miterRatio <= shape.miterLimit) {
        const bisector = perpendicular(incoming).add(perpendicular(outgoing)).normalize().scale(side * half * miterRatio);
        const tip = at.add(bisector);
        pieces.push(side > 0 ? [p, tip, q] : [q, tip, p]);
      }
    }
  }
  if (!closed && shape.cap === "round") pieces.push(disc(line[0]!, half), disc(line[line.length - 1]!, half));
  return pieces;
}

function segmentIntersection(p: Vec2, p2: Vec2, q: Vec2, q2: Vec2): Vec2 | undefined {
  const r = p2.sub(p);
  const s = q2.sub(q);
  const denominator = r.x * s.y - r.y * s.x;
  if (Math.abs(denominator) < 1e-15) return undefined;
  const qp = q.sub(p);
  const t = (qp.x * s.y - qp.y * s.x) / denominator;
  const u = (qp.x * r.y - qp.y * r.x) / denominator;
  return t >= 0 && t <= 1 && u >= 0 && u <= 1 ? p.add(r.scale(t)) : undefined;
}

/** A strip whose half-width varies along the polylines; pieces per segment, united into loops. */
export function variableWidthStrip(path: Loops, polylines: readonly (readonly Vec2[])[], halfWidth: (point: Vec2, index: number) => number): void {
  const pieces: Loops = [];
  for (const line of polylines) {
    if (line.length < 2) continue;
    const left: Vec2[] = [];
    const right: Vec2[] = [];
    line.forEach((p, i) => {
      const d = direction(line[Math.max(0, i - 1)]!, line[Math.min(line.length - 1, i + 1)]!) ?? new Vec2(1, 0);
      const n = perpendicular(d).scale(halfWidth(p, i));
      left.push(p.add(n));
      right.push(p.sub(n));
    });
    for (let i = 0; i + 1 < line.length; i++) {
      const cross = segmentIntersection(left[i]!, right[i]!, left[i + 1]!, right[i + 1]!);
      if (cross === undefined) {
        pieces.push([left[i]!, right[i]!, right[i + 1]!, left[i + 1]!]);
        continue;
      }
      const leftDistance = Math.min(cross.sub(left[i]!).length(), cross.sub(left[i + 1]!).length());
      const rightDistance = Math.min(cross.sub(right[i]!).length(), cross.sub(right[i + 1]!).length());
      pieces.push(leftDistance > rightDistance ? [cross, left[i + 1]!, left[i]!] : [cross, right[i]!, right[i + 1]!]);
    }
  }
  for (const loop of unitePieces(pieces)) if (loop.length >= 3) path.push(loop);
}

export function rectangle(path: Loops, x0: number, y0: number, x1: number, y1: number): void {
  if (x0 === x1 || y0 === y1) return;
  path.push([new Vec2(x0, y0), new Vec2(x1, y0), new Vec2(x1, y1), new Vec2(x0, y1)]);
}

export function regularPolygon(path: Loops, centre: Vec2, radius: number, n = 12): void {
  if (radius <= 0 || n < 3) return;
  path.push(Array.from({ length: n }, (_, i) => centre.add(new Vec2(Math.cos((2 * Math.PI * i) / n), Math.sin((2 * Math.PI * i) / n)).scale(radius))));
}

function circle(centre: Vec2, radius: number, segments: number): Vec2[] {
  return Array.from({ length: segments }, (_, i) => centre.add(new Vec2(Math.cos((2 * Math.PI * i) / segments), Math.sin((2 * Math.PI * i) / segments)).scale(radius)));
}

/** An outer circle of radius r and an inner one of radius max(0, r - w) running the other way. */
export function ring(path: Loops, centre: Vec2, radius: number, width: number, segments = 24): void {
  if (radius <= 0 || width <= 0) return;
  path.push(circle(centre, radius, segments));
  const inner = Math.max(0, radius - width);
  if (inner > 0) path.push(circle(centre, inner, segments).reverse());
}

export function thickSegment(path: Loops, a: Vec2, b: Vec2, width: number): void {
  const d = direction(a, b);
  if (d === undefined || a.sub(b).length() < 1e-9 || width <= 0) return;
  const n = perpendicular(d).scale(width / 2);
  path.push([a.add(n), a.sub(n), b.sub(n), b.add(n)]);
}

export function polygonWithHole(path: Loops, outer: readonly Vec2[], inner: readonly Vec2[]): void {
  if (outer.length < 3) return;
  path.push([...outer]);
  if (inner.length >= 3) path.push([...inner].reverse());
}

/** 16 steps along the outer arc and back along the inner arc of radius max(0, r - w). */
export function ringSector(path: Loops, centre: Vec2, radius: number, width: number, startAngle: number, endAngle: number): void {
  if (radius <= 0 || width <= 0 || startAngle === endAngle) return;
  const inner = Math.max(0, radius - width);
  const steps = 16;
  const at = (r: number, i: number) => {
    const a = startAngle + ((endAngle - startAngle) * i) / steps;
    return centre.add(new Vec2(Math.cos(a), Math.sin(a)).scale(r));
  };
  const loop: Vec2[] = [];
  for (let i = 0; i <= steps; i++) loop.push(at(radius, i));
  if (inner > 0) for (let i = steps; i >= 0; i--) loop.push(at(inner, i));
  else loop.push(centre);
  path.push(loop);
}

/** A triangle with its tip at the point, pointing along the direction, base L behind it and half-width 0.45 L. */
export function arrowhead(path: Loops, tip: Vec2, pointing: Vec2, length: number): void {
  const d = direction(new Vec2(), pointing);
  if (d === undefined || length <= 0) return;
  const base = tip.sub(d.scale(length));
  const n = perpendicular(d).scale(0.45 * length);
  path.push([tip, base.add(n), base.sub(n)]);
}
