// `HandleShape`: the outlines of a handle in handle units (a base size of 10,
// 30 when large), made of click polygons (where it is grabbed), filled
// polygons and stroked polylines; and the shapes of the bit mask.
import { Vec2 } from "../../platform/core/vec2";

export const SQUARE = 1;
export const CIRCLE = 2;
export const CROSS = 4;
export const DOUBLE_ARROW = 8;
export const ARC_RING = 16;
export const SMALL_SQUARE = 32;
export const MARKER = 64;
export const DIAMOND = 128;

export const BASE_SIZE = 10;
const LARGE_SIZE = 30;

export class HandleShape {
  constructor(
    readonly clickPolygons: readonly (readonly Vec2[])[],
    readonly fills: readonly (readonly Vec2[])[],
    readonly strokes: readonly (readonly Vec2[])[],
  ) {
    if (clickPolygons.length === 0) throw new Error("Need at least a click polygon");
  }

  /** The shape turned by an angle and scaled. */
  transformed(angle: number, scale: number): HandleShape {
    const map = (list: readonly (readonly Vec2[])[]) => list.map((points) => points.map((p) => p.rotate(angle).scale(scale)));
    return new HandleShape(map(this.clickPolygons), map(this.fills), map(this.strokes));
  }

  /** Whether a point (in the shape's units) lies in a click polygon. */
  contains(p: Vec2): boolean {
    return this.clickPolygons.some((polygon) => insidePolygon(p, polygon));
  }
}

export function insidePolygon(p: Vec2, polygon: readonly Vec2[]): boolean {
  let inside = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const a = polygon[i]!;
    const b = polygon[j]!;
    if (a.y > p.y !== b.y > p.y && p.x < ((b.x - a.x) * (p.y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

function square(side: number): Vec2[] {
  const h = side / 2;
  return [new Vec2(-h, -h), new Vec2(h, -h), new Vec2(h, h), new Vec2(-h, h)];
}

function circle(diameter: number, points = 32): Vec2[] {
  const r = diameter / 2;
  return Array.from({ length: points }, (_, i) => new Vec2(r * Math.cos((i / points) * 2 * Math.PI), r * Math.sin((i / points) * 2 * Math.PI)));
}

function doubleArrow(length: number): Vec2[] {
  const h = length / 2;
  const head = length / 4;
  const w = length / 8;
  return [
    new Vec2(-h, 0),
    new Vec2(-h + head, head),
    new Vec2(-h + head, w),
    new Vec2(h - head, w),
    new Vec2(h - head, head),
    new Vec2(h, 0),
    new Vec2(h - head, -head),
    new Vec2(h - head, -w),
    new Vec2(-h + head, -w),
    new Vec2(-h + head, -head),
  ];
}

function arcRing(inner: number, outer: number, segments = 30): Vec2[] {
  const outside: Vec2[] = [];
  const inside: Vec2[] = [];
  for (let i = 0; i <= segments; i++) {
    const a = (i / segments) * 2 * Math.PI;
    outside.push(new Vec2(outer * Math.cos(a), outer * Math.sin(a)));
    inside.push(new Vec2(inner * Math.cos(-a), inner * Math.sin(-a)));
  }
  return [...outside, ...inside];
}

function diamond(halfDiagonal: number): Vec2[] {
  const d = halfDiagonal;
  return [new Vec2(d, 0), new Vec2(0, d), new Vec2(-d, 0), new Vec2(0, -d)];
}

/** The shape of a bit mask, shifted by (g/2 · x, g/2 · y). */
export function shapeFromMask(mask: number, large = false, offsetX = 0, offsetY = 0): HandleShape {
  const g = large ? LARGE_SIZE : BASE_SIZE;
  const fills: Vec2[][] = [];
  const strokes: Vec2[][] = [];
  if (mask & SQUARE) fills.push(square(g));
  if (mask & CIRCLE) fills.push(circle(g));
  if (mask & CROSS) {
    const h = large ? 20 / 3 : 20 / 9;
    strokes.push([new Vec2(-h, -h), new Vec2(h, h)], [new Vec2(-h, h), new Vec2(h, -h)]);
  }
  if (mask & DOUBLE_ARROW) fills.push(doubleArrow(g));
  if (mask & ARC_RING) fills.push(arcRing(g / 2, g * 1.7));
  if (mask & SMALL_SQUARE) fills.push(square(g / 2));
  if (mask & MARKER) fills.push(diamond(g / 4));
  if (mask & DIAMOND) fills.push(diamond(0.7 * g));
  const shift = new Vec2((g / 2) * offsetX, (g / 2) * offsetY);
  const moved = (list: Vec2[][]) => list.map((points) => points.map((p) => p.add(shift)));
  const click = fills.length > 0 ? fills : strokes.length > 0 ? [square(g)] : [];
  return new HandleShape(moved(click), moved(fills), moved(strokes));
}

/** A square of any side, for the axis handles. */
export function squareShape(side: number): HandleShape {
  const outline = square(side);
  return new HandleShape([outline], [outline], []);
}
