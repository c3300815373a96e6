// `Drawing`: what a drawing element gives the plan view and the 3-D view —
// coloured triangles, coloured line segments and textured quads in world
// space — built from 2-D loops and polylines of the element's own frame.
import { Box3 } from "../../platform/core/box";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../syntax/attribute_texts";
import { fillLoops } from "./fill_loops";
import { hatchLines } from "./hatch_lines";
import { styledStrokePieces, unitePieces, type Loops, type StrokeShape } from "./outline_helpers";

export interface TexturedQuad {
  /** Corners in world space: (0,0), (1,0), (1,1), (0,1) of the picture. */
  corners: [Vec3, Vec3, Vec3, Vec3];
  /** Picture coordinates of those corners. */
  uvs: [Vec2, Vec2, Vec2, Vec2];
  texture: string;
  color: Rgba;
  transparent: boolean;
}

export interface StrokeOptions {
  dash?: readonly number[] | undefined;
  dashOffset?: number;
  z?: number;
  cap?: StrokeShape["cap"];
  join?: StrokeShape["join"];
  miterLimit?: number;
}

export function isVisibleColor(color: Rgba | undefined): color is Rgba {
  return color !== undefined && color.a > 0;
}

/** Splits polylines into the dashes of a pattern (lengths on, off, on, ...) starting at an offset. */
export function dashPolyline(points: readonly Vec2[], pattern: readonly number[], offset = 0): Vec2[][] {
  const total = pattern.reduce((sum, d) => sum + Math.max(0, d), 0);
  if (pattern.length === 0 || total <= 0) return [[...points]];
  const dashes: Vec2[][] = [];
  let index = 0;
  let left = 0;
  let phase = ((offset % total) + total) % total;
  while (phase >= pattern[index % pattern.length]!) {
    phase -= pattern[index % pattern.length]!;
    index++;
  }
  left = pattern[index % pattern.length]! - phase;
  let current: Vec2[] | undefined = index % 2 === 0 ? [points[0]!] : undefined;
  for (let i = 0; i + 1 < points.length; i++) {
    let a = points[i]!;
    const b = points[i + 1]!;
    let length = b.sub(a).length();
    while (length > left) {
      const t = left / length;
      const p = a.add(b.sub(a).scale(t));
      if (current !== undefined) {
        current.push(p);
        dashes.push(current);
        current = undefined;
      } else current = [p];
      a = p;
      length -= left;
      index++;
      left = pattern[index % pattern.length]!;
    }
    left -= length;
    current?.push(b);
  }
  if (current !== undefined && current.length >= 2) dashes.push(current);
  return dashes.filter((d) => d.length >= 2);
}

export class Drawing {
  readonly positions: number[] = [];
  readonly colors: number[] = [];
  readonly triangles: number[] = [];
  readonly linePositions: number[] = [];
  readonly lineColors: number[] = [];
  readonly quads: TexturedQuad[] = [];
  /** Whether any triangle colour is translucent. */
  transparent = false;

  constructor(readonly transform: Mat4) {}

  private vertex(p: Vec3, color: Rgba): number {
    const w = this.transform.applyToPoint(p);
    this.positions.push(w.x, w.y, w.z);
    this.colors.push(color.r, color.g, color.b, color.a);
    if (color.a < 1) this.transparent = true;
    return this.positions.length / 3 - 1;
  }

  /** Fills the even-odd region of loops at a height. */
  fill(loops: Loops, color: Rgba, z = 0): void {
    if (!isVisibleColor(color)) return;
    const filled = fillLoops(loops);
    const indices = filled.points.map((p) => this.vertex(new Vec3(p.x, p.y, z), color));
    for (const k of filled.triangles) this.triangles.push(indices[k]!);
  }

  /** One-pixel lines through the points. */
  line(points: readonly Vec2[], closed: boolean, color: Rgba, z = 0): void {
    if (!isVisibleColor(color) || points.length < 2) return;
    const count = closed ? points.length : points.length - 1;
    for (let i = 0; i < count; i++) {
      for (const p of [points[i]!, points[(i + 1) % points.length]!]) {
        const w = this.transform.applyToPoint(new Vec3(p.x, p.y, z));
        this.linePositions.push(w.x, w.y, w.z);
        this.lineColors.push(color.r, color.g, color.b, color.a);
      }
    }
  }

  /** Lines of a width (hairlines at width 0), optionally dashed, with caps and joins; wide lines also get their centre line. */
  stroke(points: readonly Vec2[], closed: boolean, color: Rgba, width: number, options: StrokeOptions = {}): void {
    if (!isVisibleColor(color) || points.length < 2) return;
    const z = options.z ?? 0;
    const dashed = options.dash !== undefined && options.dash.length > 0;
    const line = closed ? [...points, points[0]!] : [...points];
    const pieces = dashed ? dashPolyline(line, options.dash!, options.dashOffset ?? 0) : [line];
    if (width <= 0) {
      for (const piece of pieces) this.line(piece, false, color, z);
      return;
    }
    const shape: StrokeShape = { cap: options.cap ?? "butt", join: options.join ?? "miter", miterLimit: options.miterLimit ?? 4 };
    const strokePieces = pieces.flatMap((piece) => styledStrokePieces(piece, closed && !dashed, width, shape));
    // Opaque pieces may overlap; translucent ones are united first so that no spot is covered twice.
    if (color.a >= 1) for (const piece of strokePieces) this.fill([piece], color, z);
    else this.fill(unitePieces(strokePieces), color, z);
    // The centre line keeps strokes thinner than a pixel visible at any zoom.
    for (const piece of pieces) this.line(piece, false, color, z);
  }

  /**
   * Hatch lines of a spacing and angle (radians) clipped to the even-odd region of the loops; `cross` adds
   * the lines across. A spacing that would need more than 10 000 lines draws none.
   */
  hatch(loops: Loops, hatch: { angle: number; spacing: number; width: number; color: Rgba; cross: boolean }, z = 0): void {
    if (!isVisibleColor(hatch.color)) return;
    for (const segment of hatchLines(loops, hatch.angle, hatch.spacing, hatch.cross)) this.stroke(segment, false, hatch.color, hatch.width, { z });
  }

  /** A prism over the even-odd region of the loops from z0 to z1, with its walls. */
  extrude(loops: Loops, z0: number, z1: number, color: Rgba): void {
    if (!isVisibleColor(color)) return;
    this.fill(loops, color, z1);
    const bottom = fillLoops(loops);
    const indices = bottom.points.map((p) => this.vertex(new Vec3(p.x, p.y, z0), color));
    for (let k = 0; k + 2 < bottom.triangles.length; k += 3) this.triangles.push(indices[bottom.triangles[k]!]!, indices[bottom.triangles[k + 2]!]!, indices[bottom.triangles[k + 1]!]!);
    for (const loop of loops) {
      for (let i = 0; i < loop.length; i++) {
        const a = loop[i]!;
        const b = loop[(i + 1) % loop.length]!;
        const v = [new Vec3(a.x, a.y, z0), new Vec3(b.x, b.y, z0), new Vec3(b.x, b.y, z1), new Vec3(a.x, a.y, z1)].map((p) => this.vertex(p, color));
        this.triangles.push(v[0]!, v[1]!, v[2]!, v[0]!, v[2]!, v[3]!);
      }
    }
  }

  /** A picture on the rectangle (0,0)-(width,height) of the element's frame; the flips mirror the picture. */
  picture(width: number, height: number, texture: string, color: Rgba, options: { flipX?: boolean; flipY?: boolean; transparent?: boolean } = {}): void {
    const { flipX = false, flipY = false } = options;
    const z = 0;
    const corners = [new Vec3(0, 0, z), new Vec3(width, 0, z), new Vec3(width, height, z), new Vec3(0, height, z)].map((p) => this.transform.applyToPoint(p));
    const u = (x: number) => (flipX ? 1 - x : x);
    // Picture coordinates run upwards (v = 0 is the bottom row), as every renderer samples them.
    const v = (y: number) => (flipY ? 1 - y : y);
    this.quads.push({
      corners: corners as [Vec3, Vec3, Vec3, Vec3],
      uvs: [new Vec2(u(0), v(0)), new Vec2(u(1), v(0)), new Vec2(u(1), v(1)), new Vec2(u(0), v(1))],
      texture,
      color,
      transparent: options.transparent ?? color.a < 1,
    });
  }

  /** Appends the triangles, lines and quads of another drawing (already in world space). */
  append(other: Drawing): void {
    const base = this.positions.length / 3;
    this.positions.push(...other.positions);
    this.colors.push(...other.colors);
    for (const index of other.triangles) this.triangles.push(base + index);
    this.linePositions.push(...other.linePositions);
    this.lineColors.push(...other.lineColors);
    this.quads.push(...other.quads);
    this.transparent ||= other.transparent;
  }

  bounds(): Box3 {
    const box = new Box3();
    for (const list of [this.positions, this.linePositions]) for (let i = 0; i + 2 < list.length; i += 3) box.addPoint(new Vec3(list[i]!, list[i + 1]!, list[i + 2]!));
    for (const quad of this.quads) for (const corner of quad.corners) box.addPoint(corner);
    return box;
  }
}
