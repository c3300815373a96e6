// `Path2d`: a list of sub-paths with the drawing commands that SVG path data
// maps onto (move, line, cubic, quadratic, arc, close) and the editing
// operations on segments (nearest segment, change type, remove, clean up).
import { Box2 } from "../../platform/core/box";
import type { Mat3 } from "../../platform/core/mat3";
import { toRadians } from "../../platform/core/angles";
import { Vec2, type Point2Like } from "../../platform/core/vec2";
import { ArcSegment } from "./arc_segment";
import { CubicSegment, QuadSegment } from "./bezier_segments";
import { CloseSegment, LineSegment, type CurveSegment } from "./segment";
import { SubPath } from "./sub_path";

export interface NearestSegment {
  subPath: number;
  segment: number;
  t: number;
  point: Vec2;
  distance: number;
}

export type EditableSegmentType = "line" | "quad" | "cubic";

const SHORT_LINE = 1e-10;

export class Path2d {
  subPaths: SubPath[] = [];
  /** The open sub-path being drawn, or none. */
  current: SubPath | undefined = undefined;
  currentPoint = new Vec2();

  static of(subPaths: SubPath[]): Path2d {
    const path = new Path2d();
    path.subPaths = subPaths;
    const last = subPaths[subPaths.length - 1];
    if (last !== undefined) {
      path.currentPoint = last.end ?? new Vec2();
      if (!last.closed) path.current = last;
    }
    return path;
  }

  clone(): Path2d {
    return Path2d.of(this.subPaths.map((s) => s.clone()));
  }

  private resolve(p: Point2Like, relative: boolean): Vec2 {
    return relative ? this.currentPoint.add(p) : Vec2.from(p);
  }

  private push(segment: CurveSegment): void {
    if (this.current === undefined) {
      this.current = new SubPath();
      this.subPaths.push(this.current);
    }
    this.current.segments.push(segment);
    this.currentPoint = segment.b;
  }

  moveTo(p: Point2Like, relative = false): this {
    this.currentPoint = this.resolve(p, relative);
    this.current = undefined;
    return this;
  }

  lineTo(p: Point2Like, relative = false): this {
    this.push(new LineSegment(this.currentPoint, this.resolve(p, relative)));
    return this;
  }

  lineTos(points: readonly Point2Like[], relative = false): this {
    for (const p of points) this.lineTo(p, relative);
    return this;
  }

  /** The previous segment's last control reflected about the current point, or the current point. */
  private reflectedControl(): Vec2 {
    const last = this.current?.segments[this.current.segments.length - 1];
    const control = last instanceof CubicSegment ? last.c2 : last instanceof QuadSegment ? last.c : undefined;
    return control === undefined ? this.currentPoint : this.currentPoint.scale(2).sub(control);
  }

  /** A cubic; without a first control (the smooth form) it is the reflection of the previous one. */
  cubicTo(c1: Point2Like | undefined, c2: Point2Like, end: Point2Like, relative = false): this {
    const first = c1 === undefined ? this.reflectedControl() : this.resolve(c1, relative);
    this.push(new CubicSegment(this.currentPoint, first, this.resolve(c2, relative), this.resolve(end, relative)));
    return this;
  }

  quadTo(control: Point2Like | undefined, end: Point2Like, relative = false): this {
    const c = control === undefined ? this.reflectedControl() : this.resolve(control, relative);
    this.push(new QuadSegment(this.currentPoint, c, this.resolve(end, relative)));
    return this;
  }

  /** An elliptical arc; the rotation is given in degrees. */
  arcTo(rx: number, ry: number, rotationDegrees: number, largeArc: boolean, sweep: boolean, end: Point2Like, relative = false): this {
    this.push(new ArcSegment(this.currentPoint, this.resolve(end, relative), rx, ry, toRadians(rotationDegrees), largeArc, sweep));
    return this;
  }

  /** Appends a closing segment back to the start; nothing for an empty sub-path. */
  close(): this {
    const current = this.current;
    if (current === undefined || current.segments.length === 0) return this;
    current.segments.push(new CloseSegment(this.currentPoint, current.start!));
    this.currentPoint = current.start!;
    this.current = undefined;
    return this;
  }

  /** Appends the other path's sub-paths; the last becomes current when it is open. */
  join(other: Path2d): this {
    for (const sub of other.subPaths) this.subPaths.push(sub.clone());
    const last = this.subPaths[this.subPaths.length - 1];
    this.current = last !== undefined && !last.closed ? last : undefined;
    if (last?.end !== undefined) this.currentPoint = last.end;
    return this;
  }

  /** One path per sub-path. */
  split(): Path2d[] {
    return this.subPaths.map((sub) => Path2d.of([sub.clone()]));
  }

  transform(m: Mat3): Path2d {
    return Path2d.of(this.subPaths.map((sub) => sub.transform(m)));
  }

  bbox(): Box2 {
    const box = new Box2();
    for (const sub of this.subPaths) box.addBox(sub.bbox());
    return box;
  }

  nearestSegment(p: Point2Like): NearestSegment | undefined {
    let best: NearestSegment | undefined;
    this.subPaths.forEach((sub, i) =>
      sub.segments.forEach((segment, j) => {
        const hit = segment.nearestPoint(p);
        if (best === undefined || hit.distance < best.distance) best = { subPath: i, segment: j, ...hit };
      }),
    );
    return best;
  }

  /** Changes a segment between line, quadratic and cubic; a closing segment first becomes a line. */
  changeSegmentType(subPath: number, index: number, type: EditableSegmentType): void {
    const segments = this.subPaths[subPath]?.segments;
    const segment = segments?.[index];
    if (segments === undefined || segment === undefined) return;
    const source = segment.kind === "close" ? new LineSegment(segment.a, segment.b) : segment;
    segments[index] = convertSegment(source, type);
  }

  /** Removes a segment; the following segment starts where the removed one started. */
  removeSegment(subPath: number, index: number): void {
    const segments = this.subPaths[subPath]?.segments;
    const removed = segments?.[index];
    if (segments === undefined || removed === undefined) return;
    segments.splice(index, 1);
    const next = segments[index];
    if (next !== undefined) segments[index] = next.withEnds(removed.a, next.b);
  }

  /** Removes lines shorter than 1e-10, then empty sub-paths and sub-paths holding only a closing segment. */
  cleanUp(): void {
    for (const sub of this.subPaths) {
      for (let i = sub.segments.length - 1; i >= 0; i--) {
        const segment = sub.segments[i]!;
        if (segment.kind === "line" && segment.length() < SHORT_LINE) {
          sub.segments.splice(i, 1);
          const next = sub.segments[i];
          if (next !== undefined) sub.segments[i] = next.withEnds(segment.a, next.b);
        }
      }
    }
    this.subPaths = this.subPaths.filter((sub) => sub.segments.length > 0 && !(sub.segments.length === 1 && sub.closed));
    if (this.current !== undefined && !this.subPaths.includes(this.current)) this.current = undefined;
  }

  /** Segments shorter than the threshold are removed; their neighbours meet at the midpoint, or at the outer end at either end. */
  collapseShortSegments(threshold = 0.001): void {
    for (const sub of this.subPaths) {
      const segments = sub.segments;
      for (let i = 0; i < segments.length && segments.length > 1; ) {
        const segment = segments[i]!;
        if (segment.length() >= threshold) {
          i++;
          continue;
        }
        const meet = i === 0 ? segment.a : i === segments.length - 1 ? segment.b : segment.a.lerp(segment.b, 0.5);
        segments.splice(i, 1);
        const previous = segments[i - 1];
        const next = segments[i];
        if (previous !== undefined) segments[i - 1] = previous.withEnds(previous.a, meet);
        if (next !== undefined) segments[i] = next.withEnds(meet, next.b);
      }
    }
  }
}

/** A line to a quadratic puts its control at the midpoint, to a cubic at ⅓ and ⅔, and so on between the kinds. */
function convertSegment(segment: CurveSegment, type: EditableSegmentType): CurveSegment {
  const { a, b } = segment;
  if (type === "line") return new LineSegment(a, b);
  if (segment instanceof CubicSegment) {
    return type === "cubic" ? segment : new QuadSegment(a, segment.c1.lerp(segment.c2, 0.5), b);
  }
  if (segment instanceof QuadSegment) {
    return type === "quad" ? segment : new CubicSegment(a, a.lerp(segment.c, 2 / 3), b.lerp(segment.c, 2 / 3), b);
  }
  return type === "quad" ? new QuadSegment(a, a.lerp(b, 0.5), b) : new CubicSegment(a, a.lerp(b, 1 / 3), a.lerp(b, 2 / 3), b);
}
