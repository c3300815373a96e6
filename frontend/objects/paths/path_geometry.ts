// Plan-unit geometry along a path of a path-following object: the horizontal
// right vector at a distance (mitred at vertices), points beside the path,
// the path's height at a distance, the path offset sideways, the stretches
// above a level, and the plan outline of a strip of a half-width.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { Polyline3d } from "../../track/geometry/polyline3d";
import { isClosedPath } from "./paths_codec";

const NEAR = 1e-9;

function horizontal(v: Vec3): Vec3 | undefined {
  const h = new Vec3(v.x, v.y, 0);
  return h.length() > NEAR ? h.normalize() : undefined;
}

function rightOf(direction: Vec3): Vec3 {
  return new Vec3(direction.y, -direction.x, 0);
}

/** A path with its vertex distances, answering positions and horizontal frames at distances. */
export class PathAxis {
  readonly closed: boolean;
  readonly length: number;
  private readonly rights: Vec3[];
  private readonly edgeRights: Vec3[];

  constructor(readonly path: Polyline3d) {
    this.closed = isClosedPath(path);
    this.length = path.length;
    const points = path.points;
    const n = points.length;
    const edge = (i: number) => horizontal(points[i + 1]!.sub(points[i]!));
    const fallback = horizontal(path.startDirection ?? new Vec3(1, 0, 0)) ?? new Vec3(1, 0, 0);
    const edges: Vec3[] = [];
    for (let i = 0; i + 1 < n; i++) edges.push(edge(i) ?? edges[i - 1] ?? fallback);
    this.edgeRights = edges.map(rightOf);
    this.rights = points.map((_, i) => {
      const before = i > 0 ? edges[i - 1] : this.closed ? edges[n - 2] : horizontal(path.startDirection ?? edges[0]!) ?? edges[0];
      const after = i + 1 < n ? edges[i] : this.closed ? edges[0] : horizontal(path.endDirection ?? edges[n - 2]!) ?? edges[n - 2];
      const sum = before!.add(after!);
      return rightOf(sum.length() > NEAR ? sum.normalize() : after!);
    });
  }

  /** The vertex distances. */
  vertexDistances(): number[] {
    return [...this.path.lengths];
  }

  private at(s: number): { i: number; f: number } {
    const lengths = this.path.lengths;
    const clamped = Math.max(0, Math.min(this.length, s));
    let lo = 0;
    let hi = lengths.length - 1;
    while (hi - lo > 1) {
      const mid = (lo + hi) >> 1;
      if (lengths[mid]! <= clamped) lo = mid;
      else hi = mid;
    }
    const edge = lengths[lo + 1]! - lengths[lo]!;
    return { i: lo, f: edge > 0 ? (clamped - lengths[lo]!) / edge : 0 };
  }

  position(s: number): Vec3 {
    const { i, f } = this.at(this.closed && s >= this.length ? 0 : s);
    return this.path.points[i]!.lerp(this.path.points[i + 1]!, f);
  }

  /** The horizontal unit vector to the right of the path, mitred at vertices. */
  right(s: number): Vec3 {
    const { i, f } = this.at(this.closed && s >= this.length ? 0 : s);
    if (f <= NEAR) return this.rights[i]!;
    if (f >= 1 - NEAR) return this.rights[i + 1]!;
    return this.edgeRights[i]!;
  }

  /** The horizontal unit tangent. */
  tangent(s: number): Vec3 {
    const r = this.right(s);
    return new Vec3(-r.y, r.x, 0);
  }

  height(s: number): number {
    return this.position(s).z;
  }

  /** The point at distance s, `across` to the right, at height z. */
  beside(s: number, across: number, z: number): Vec3 {
    const p = this.position(s).addScaled(this.right(s), across);
    return new Vec3(p.x, p.y, z);
  }
}

/** The path moved sideways by the distance (to the right for positive values), keeping heights. */
export function offsetPath(path: Polyline3d, distance: number): Polyline3d {
  if (distance === 0) return path;
  const axis = new PathAxis(path);
  const out = new Polyline3d();
  out.defaultUp = path.defaultUp;
  path.points.forEach((p, i) => out.addPoint(p.addScaled(axis.right(path.lengths[i]!), distance), path.ups?.[i]));
  out.startDirection = path.startDirection;
  out.endDirection = path.endDirection;
  return out;
}

/** The stretches [from, to] where f(s) > 0, f linear between the given distances. */
export function positiveStretches(distances: readonly number[], f: (s: number) => number): [number, number][] {
  const out: [number, number][] = [];
  let start: number | undefined;
  for (let k = 0; k < distances.length; k++) {
    const s = distances[k]!;
    const value = f(s);
    if (k > 0) {
      const s0 = distances[k - 1]!;
      const v0 = f(s0);
      if (v0 > 0 !== value > 0) {
        const crossing = s0 + ((s - s0) * v0) / (v0 - value);
        if (value > 0) start = crossing;
        else if (start !== undefined) {
          out.push([start, crossing]);
          start = undefined;
        }
      }
    } else if (value > 0) start = s;
  }
  if (start !== undefined) out.push([start, distances[distances.length - 1]!]);
  return out.filter(([a, b]) => b - a > NEAR);
}

/** The plan outline of the strip of half-width w around the path: left side forward, right side back; a closed path gives its two rings. */
export function stripOutline(path: Polyline3d, halfWidth: number | ((s: number) => number)): Vec2[][] {
  const axis = new PathAxis(path);
  const w = typeof halfWidth === "number" ? () => halfWidth : halfWidth;
  const distances = axis.vertexDistances();
  const side = (sign: number) => distances.map((s) => {
    const p = axis.position(s).addScaled(axis.right(s), sign * w(s));
    return new Vec2(p.x, p.y);
  });
  const left = side(-1);
  const right = side(1);
  if (axis.closed) return [left.slice(0, -1), right.slice(0, -1).reverse()];
  return [[...left, ...right.reverse()]];
}
