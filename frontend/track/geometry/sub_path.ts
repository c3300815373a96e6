// `SubPath`: one connected run of curve segments, each starting where the
// previous ends, closed when its last segment is a `CloseSegment`.
import { Box2 } from "../../platform/core/box";
import type { Mat3 } from "../../platform/core/mat3";
import { Vec2 } from "../../platform/core/vec2";
import { ArcSegment } from "./arc_segment";
import { CubicSegment } from "./bezier_segments";
import { simplifyPolyline } from "./polyline_simplify";
import { CloseSegment, LineSegment, type CurveSegment } from "./segment";
import { offsetSegment } from "./segment_offset";

/** Joint classes: 0 corner, 1 smooth, 2 symmetric. */
export type Continuity = 0 | 1 | 2;

const ARROW_PIECE = 5;

export function jointContinuity(first: CurveSegment, second: CurveSegment): Continuity {
  if (first instanceof CubicSegment && second instanceof CubicSegment) {
    const mirrored = first.b.scale(2).sub(first.c2);
    if (mirrored.distance(second.c1) <= 0.001) return 2;
  }
  const end = first.tangentAt(1);
  const start = second.tangentAt(0);
  if (end.distance(start) <= 1e-5) return 1;
  if ((first.isStraight() || second.isStraight()) && end.distance(start.negate()) <= 1e-5) return 1;
  return 0;
}

export class SubPath {
  constructor(public segments: CurveSegment[] = []) {}

  get closed(): boolean {
    return this.segments[this.segments.length - 1]?.kind === "close";
  }

  get start(): Vec2 | undefined {
    return this.segments[0]?.a;
  }

  get end(): Vec2 | undefined {
    return this.segments[this.segments.length - 1]?.b;
  }

  clone(): SubPath {
    return new SubPath([...this.segments]);
  }

  /** The segments reversed, in reverse order; a closed sub-path stays closed from the same start. */
  reverse(): SubPath {
    if (!this.closed) return new SubPath(this.segments.map((s) => s.reversed()).reverse());
    const reversed = this.withoutClose().segments.map((s) => s.reversed()).reverse();
    const last = reversed.pop()!;
    return new SubPath([...reversed, new CloseSegment(last.a, last.b)]);
  }

  /** Appends another sub-path; the last segment's end moves to the other's start. */
  append(other: SubPath): void {
    if (other.segments.length === 0) return;
    const last = this.segments[this.segments.length - 1];
    if (last !== undefined) this.segments[this.segments.length - 1] = last.withEnds(last.a, other.segments[0]!.a);
    this.segments.push(...other.segments);
  }

  transform(m: Mat3): SubPath {
    return new SubPath(this.segments.map((s) => s.transformed(m)));
  }

  bbox(): Box2 {
    const box = new Box2();
    for (const segment of this.segments) box.addBox(segment.bbox());
    return box;
  }

  length(): number {
    return this.segments.reduce((sum, s) => sum + s.length(), 0);
  }

  /** The two sub-paths before and from the segment index. */
  splitAt(index: number): [SubPath, SubPath] {
    return [new SubPath(this.segments.slice(0, index)), new SubPath(this.segments.slice(index))];
  }

  /** Each segment's 60-step points, optionally simplified and with consecutive duplicates removed. */
  samplePoints(simplify = false): Vec2[] {
    const points: Vec2[] = [];
    this.segments.forEach((segment, i) => {
      const samples = segment.samplePoints(true);
      points.push(...(i === 0 ? samples : samples.slice(1)));
    });
    if (!simplify) return points;
    const tolerance = Math.min(0.002 * this.bbox().diagonal(), 0.2);
    return simplifyPolyline(points.filter((p, i) => i === 0 || !p.equals(points[i - 1]!)), tolerance);
  }

  /** Splits a piece 5 units long off the start or the end: [piece, rest]. */
  splitOffPiece(atStart: boolean, length = ARROW_PIECE): [SubPath, SubPath] {
    const source = atStart ? this : this.reverse();
    const piece: CurveSegment[] = [];
    let remaining = length;
    let index = 0;
    const segments = source.segments;
    while (index < segments.length && remaining > 0) {
      const segment = segments[index]!;
      const segmentLength = segment.length();
      if (segmentLength <= remaining) {
        piece.push(segment);
        remaining -= segmentLength;
        index++;
        continue;
      }
      const [head, tail] = segment.split(segment.parameterAtLength(remaining));
      piece.push(head);
      const rest = new SubPath([tail, ...segments.slice(index + 1)]);
      return atStart ? [new SubPath(piece), rest] : [new SubPath(piece).reverse(), rest.reverse()];
    }
    return atStart ? [new SubPath(piece), new SubPath()] : [new SubPath(piece).reverse(), new SubPath()];
  }

  /** The closing segment replaced by a plain line. */
  withoutClose(): SubPath {
    return new SubPath(this.segments.map((s) => (s.kind === "close" ? new LineSegment(s.a, s.b) : s)));
  }

  /** Arcs as cubics: one per quarter turn or less. */
  arcsToCubics(): SubPath {
    return new SubPath(this.segments.flatMap((s) => (s instanceof ArcSegment ? arcToCubics(s) : [s])));
  }

  /** Joint classes: an open sub-path starts and ends with 0; a closed one has one entry per segment. */
  continuity(): Continuity[] {
    const segments = this.segments;
    if (segments.length === 0) return [];
    if (!this.closed) {
      const joints: Continuity[] = [0];
      for (let i = 1; i < segments.length; i++) joints.push(jointContinuity(segments[i - 1]!, segments[i]!));
      joints.push(0);
      return joints;
    }
    const close = segments[segments.length - 1]!;
    const previousOfFirst = close.length() === 0 && segments.length > 1 ? segments[segments.length - 2]! : close;
    const joints: Continuity[] = [jointContinuity(previousOfFirst, segments[0]!)];
    for (let i = 1; i < segments.length; i++) joints.push(jointContinuity(segments[i - 1]!, segments[i]!));
    return joints;
  }

  /** The sub-path offset by d (positive to the left), with round joins across the gaps between offset pieces. */
  offset(d: number): SubPath {
    const closed = this.closed;
    const source = closed ? this.withoutClose().segments : this.segments;
    if (source.length === 0 || d === 0) return this.clone();
    const pieces = source.map((segment) => offsetSegment(segment, d));
    const out: CurveSegment[] = [];
    const count = source.length;
    for (let i = 0; i < count; i++) {
      out.push(...pieces[i]!);
      const next = i + 1 < count ? i + 1 : closed ? 0 : -1;
      if (next < 0) break;
      const from = pieces[i]![pieces[i]!.length - 1]!.b;
      const to = pieces[next]![0]!.a;
      const join = roundJoin(from, to, source[i]!.b, d);
      if (join !== undefined) out.push(join);
    }
    if (closed) out.push(new CloseSegment(out[out.length - 1]!.b, out[0]!.a));
    return new SubPath(out);
  }

  /** Logs broken chains: a start away from the previous end, or a closing segment that does not return to the start. */
  checkConsistency(): boolean {
    let consistent = true;
    for (let i = 1; i < this.segments.length; i++) {
      if (this.segments[i]!.a.distance(this.segments[i - 1]!.b) > 1e-3) {
        console.warn("start point of subpath not consistent");
        consistent = false;
      }
    }
    const last = this.segments[this.segments.length - 1];
    if (last?.kind === "close" && last.b.distance(this.segments[0]!.a) > 1e-3) {
      console.warn("subpath not closed correctly");
      consistent = false;
    }
    return consistent;
  }
}

/** An arc of radius |d| about the corner when the gap is round-able, else a line; none when the ends meet. */
function roundJoin(from: Vec2, to: Vec2, corner: Vec2, d: number): CurveSegment | undefined {
  const magnitude = Math.abs(d);
  const gap = from.distance(to);
  if (gap <= magnitude * 0.001) return undefined;
  const near = (p: Vec2) => Math.abs(p.distance(corner) - magnitude) <= 0.05 * magnitude;
  if (near(from) && near(to) && gap < 2 * magnitude) {
    const turn = from.sub(corner).cross(to.sub(corner));
    return new ArcSegment(from, to, magnitude, magnitude, 0, false, turn > 0);
  }
  return new LineSegment(from, to);
}

/** One cubic per quarter turn or less; control distance sin φ (√(4 + 3 tan²(φ/2)) − 1) / 3 on the unit circle. */
function arcToCubics(arc: ArcSegment): CurveSegment[] {
  const c = arc.centre();
  if (c === undefined) return [new LineSegment(arc.a, arc.b)];
  const pieces = Math.max(1, Math.ceil(Math.abs(c.sweepAngle) / (Math.PI / 2) - 1e-9));
  const step = c.sweepAngle / pieces;
  const cos = Math.cos(c.rotation);
  const sin = Math.sin(c.rotation);
  const map = (x: number, y: number) => new Vec2(c.cx + cos * c.rx * x - sin * c.ry * y, c.cy + sin * c.rx * x + cos * c.ry * y);
  const phi = Math.abs(step);
  const k = (Math.sin(phi) * (Math.sqrt(4 + 3 * Math.tan(phi / 2) ** 2) - 1)) / 3;
  const sign = Math.sign(step);
  const cubics: CurveSegment[] = [];
  for (let i = 0; i < pieces; i++) {
    const t0 = c.startAngle + i * step;
    const t1 = t0 + step;
    const p0 = i === 0 ? arc.a : map(Math.cos(t0), Math.sin(t0));
    const p3 = i === pieces - 1 ? arc.b : map(Math.cos(t1), Math.sin(t1));
    const c1 = map(Math.cos(t0) - sign * k * Math.sin(t0), Math.sin(t0) + sign * k * Math.cos(t0));
    const c2 = map(Math.cos(t1) + sign * k * Math.sin(t1), Math.sin(t1) - sign * k * Math.cos(t1));
    cubics.push(new CubicSegment(p0, c1, c2, p3));
  }
  return cubics;
}
