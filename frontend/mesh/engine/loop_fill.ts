// Filling one closed loop of welded vertices: a planar ear-clipped cap when
// the loop is near-planar, else a piecewise fill of near-planar pieces (4 to
// 256 vertices, the start with the largest enclosed volume), else a fan
// round a centre vertex nudged to a free spot.
import { triangulatePolygon } from "../../platform/core/triangulate";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { newellNormal } from "./analysis";
import { trianglesCross } from "./triangle_crossing";
import { sq, type WeldedMesh } from "./welded_mesh";

const PIECEWISE_LIMIT = 256;

/** A frame (u, v) of the plane with normal n, so that (u, v, n) is right-handed. */
export function planeFrame(n: Vec3): [Vec3, Vec3] {
  const u = (Math.abs(n.x) > 0.9 ? n.cross(new Vec3(0, 1, 0)) : n.cross(new Vec3(1, 0, 0))).normalize();
  const v = n.cross(u).normalize();
  return [u, v];
}

interface Shape {
  normal: Vec3 | undefined;
  extent: number;
  height: number;
}

function shapeOf(points: readonly Vec3[]): Shape {
  const normal = newellNormal(points);
  const first = points[0]!;
  let extent = 0, height = 0;
  for (const p of points) {
    const d = p.sub(first);
    extent = Math.max(extent, d.length());
    if (normal) height = Math.max(height, Math.abs(d.dot(normal)));
  }
  return { normal: normal && normal.length() > 0 ? normal : undefined, extent, height };
}

function isNearPlanar(shape: Shape): boolean {
  return shape.normal !== undefined && shape.height <= 0.1 * shape.extent;
}

/** Whether a triangle of three points has area below 1e-7 x its longest squared edge. */
function isThinTriangle(a: Vec3, b: Vec3, c: Vec3): boolean {
  const area = 0.5 * b.sub(a).cross(c.sub(a)).length();
  const longest = Math.max(sq(b.x - a.x, b.y - a.y, b.z - a.z), sq(c.x - b.x, c.y - b.y, c.z - b.z), sq(a.x - c.x, a.y - c.y, a.z - c.z));
  return !(area >= 1e-7 * longest);
}

/** The triangles (as loop positions, reversed to face away from the loop's run) of a near-planar polygon; undefined when it does not triangulate cleanly. */
function planarCap(points: readonly Vec3[], shape: Shape): [number, number, number][] | undefined {
  const [u, v] = planeFrame(shape.normal!);
  const outline = points.map((p) => new Vec2(p.dot(u), p.dot(v)));
  const flat = triangulatePolygon(outline);
  if (!flat || flat.length / 3 !== points.length - 2) return undefined;
  const out: [number, number, number][] = [];
  for (let i = 0; i < flat.length; i += 3) {
    const [a, b, c] = [flat[i]!, flat[i + 1]!, flat[i + 2]!];
    if (isThinTriangle(points[a]!, points[b]!, points[c]!)) return undefined;
    out.push([a, c, b]);
  }
  return out;
}

/** Whether the boxes of two triangles (nine numbers each) come within t of each other. */
function boxesTouch(p: readonly number[], q: readonly number[], t: number): boolean {
  for (let a = 0; a < 3; a++) {
    if (Math.min(p[a]!, p[a + 3]!, p[a + 6]!) > Math.max(q[a]!, q[a + 3]!, q[a + 6]!) + t) return false;
    if (Math.min(q[a]!, q[a + 3]!, q[a + 6]!) > Math.max(p[a]!, p[a + 3]!, p[a + 6]!) + t) return false;
  }
  return true;
}

function corners(points: readonly Vec3[], t: readonly number[]): number[] {
  return t.flatMap((i) => [points[i]!.x, points[i]!.y, points[i]!.z]);
}

/** The polygons of the pieces of the loop from a start vertex (loop positions); each piece ends where the next begins, the last at the start. */
function pieces(points: readonly Vec3[], start: number): number[][] {
  const n = points.length;
  const order = Array.from({ length: n + 1 }, (_, i) => (start + i) % n);
  const found: number[][] = [];
  let piece = [order[0]!];
  for (let i = 1; i < order.length; i++) {
    const grown = [...piece, order[i]!];
    if (grown.length <= 3 || isNearPlanar(shapeOf(grown.map((k) => points[k]!)))) piece = grown;
    else {
      found.push(piece);
      piece = [piece[piece.length - 1]!, order[i]!];
    }
  }
  found.push(piece);
  // One piece all the way round holds the start twice: no piecewise fill.
  if (found.length < 2) return [];
  const proper = found.filter((p) => p.length >= 3);
  if (proper.length >= 2) {
    const firsts = found.map((p) => p[0]!);
    if (firsts.length > 2) proper.push(firsts);
  }
  return proper;
}

export class LoopFiller {
  constructor(private readonly mesh: WeldedMesh) {}

  private points(loop: readonly number[]): Vec3[] {
    return loop.map((w) => this.mesh.point(w));
  }

  private addTriangles(loop: readonly number[], triangles: readonly (readonly number[])[]): number {
    for (const [a, b, c] of triangles) this.mesh.addTriangle(this.mesh.firstCorner(loop[a!]!), this.mesh.firstCorner(loop[b!]!), this.mesh.firstCorner(loop[c!]!));
    return triangles.length;
  }

  /** Fills the loop; answers whether anything was added. */
  fill(loop: readonly number[]): boolean {
    const points = this.points(loop);
    const shape = shapeOf(points);
    if (shape.extent === 0) return false;
    if (isNearPlanar(shape)) {
      const cap = planarCap(points, shape);
      if (cap) return this.addTriangles(loop, cap) > 0;
    }
    if (loop.length >= 4 && loop.length <= PIECEWISE_LIMIT) {
      const piecewise = this.piecewise(loop, points);
      if (piecewise) return this.addTriangles(loop, piecewise) > 0;
    }
    return this.fan(loop, points, shape.normal);
  }

  /** Existing triangles round the loop's vertices, as corner coordinates. */
  private around(loop: readonly number[]): number[][] {
    const seen = new Set<number>();
    for (const w of loop) for (const t of this.mesh.trianglesOf(w)) seen.add(t);
    return [...seen].map((t) => this.mesh.cornerCoordinates(t));
  }

  private piecewise(loop: readonly number[], points: Vec3[]): [number, number, number][] | undefined {
    const existing = this.around(loop);
    const t = this.mesh.tolerance;
    const origin = points[0]!;
    let best: [number, number, number][] | undefined;
    let bestVolume = -Infinity;
    for (let start = 0; start < loop.length; start++) {
      const candidate: [number, number, number][] = [];
      let ok = true;
      for (const piece of pieces(points, start)) {
        const piecePoints = piece.map((k) => points[k]!);
        const shape = shapeOf(piecePoints);
        const cap = isNearPlanar(shape) ? planarCap(piecePoints, shape) : undefined;
        if (!cap) {
          ok = false;
          break;
        }
        for (const [a, b, c] of cap) candidate.push([piece[a]!, piece[b]!, piece[c]!]);
      }
      if (!ok || candidate.length === 0) continue;
      const made = candidate.map((tri) => corners(points, tri));
      const cross = (p: number[], q: number[]) => boxesTouch(p, q, t) && trianglesCross(p, q, t);
      const crosses = made.some((p, i) => made.some((q, j) => j > i && cross(p, q)) || existing.some((q) => cross(p, q)));
      if (crosses) continue;
      let volume = 0;
      for (const [a, b, c] of candidate) volume += points[a]!.sub(origin).dot(points[b]!.sub(origin).cross(points[c]!.sub(origin))) / 6;
      if (volume > bestVolume) [best, bestVolume] = [candidate, volume];
    }
    return best;
  }

  private fan(loop: readonly number[], points: Vec3[], normal: Vec3 | undefined): boolean {
    const mesh = this.mesh;
    let centre = points.reduce((sum, p) => sum.add(p), new Vec3(0, 0, 0)).scale(1 / points.length);
    if (normal) centre = freeSpot(mesh, centre, normal, -1);
    const w = mesh.weldPoint(centre.x, centre.y, centre.z);
    if (loop.includes(w)) return false;
    const first = mesh.firstCorner(loop[0]!);
    const material = mesh.positionsOnly ? 0 : mesh.cornerMaterials[first]!;
    const middle = mesh.firstCorner(w, material);
    let added = 0;
    for (let i = 0; i < loop.length; i++) {
      const current = loop[i]!, next = loop[(i + 1) % loop.length]!;
      const a = mesh.point(next), b = mesh.point(current);
      if (isThinTriangle(a, b, centre)) continue;
      mesh.addTriangle(mesh.firstCorner(next), mesh.firstCorner(current), middle);
      added++;
    }
    return added > 0;
  }
}

/** The first of the points p + d x 2t + d x 1.5t x i (i = 0..7) with no other welded vertex within 1.4t; the first one when none is free. */
export function freeSpot(mesh: WeldedMesh, p: Vec3, direction: Vec3, self: number): Vec3 {
  const t = mesh.tolerance;
  const start = p.add(direction.scale(2 * t));
  for (let i = 0; i < 8; i++) {
    const q = start.add(direction.scale(1.5 * t * i));
    if (mesh.weldedWithin(q.x, q.y, q.z, 1.4 * t).every((w) => w === self)) return q;
  }
  return start;
}
