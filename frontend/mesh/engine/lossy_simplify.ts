// The error-bounded lossy simplifier: edge collapses ordered by quadric
// error (planes of the triangles round each vertex, and with the boundary
// kept, planes through open edges weighted by 1000), onto one of the two end
// points, refusing collapses that break the link condition, make a
// degenerate triangle or flip one.
import { Vec3 } from "../../platform/core/vec3";
import { EdgeMap, edgeKeyHigh, edgeKeyLow } from "./edge_map";
import { MinHeap } from "./min_heap";
import { movedNormal } from "./simplify";
import type { WeldedMesh } from "./welded_mesh";

export interface LossyOptions {
  target?: number;
  /** Millimetres; compared squared with the quadric cost. */
  maxError?: number;
  ratio?: number;
  /** Default yes. */
  keepBoundary?: boolean;
  /** Default the start count. */
  maxCollapses?: number;
}

const BOUNDARY_WEIGHT = 1000;

/** The cheaper direction of an edge collapse, kept between calls (no object per candidate). */
class Candidate {
  found = false;
  cost = 0;
  keep = 0;
  remove = 0;
}

function addPlane(q: Float64Array, w: number, a: number, b: number, c: number, d: number, weight: number): void {
  const o = 10 * w;
  q[o] += weight * a * a;
  q[o + 1] += weight * a * b;
  q[o + 2] += weight * a * c;
  q[o + 3] += weight * a * d;
  q[o + 4] += weight * b * b;
  q[o + 5] += weight * b * c;
  q[o + 6] += weight * b * d;
  q[o + 7] += weight * c * c;
  q[o + 8] += weight * c * d;
  q[o + 9] += weight * d * d;
}

/** The sum of the quadrics of u and v at welded vertex `at`. */
function cost(q: Float64Array, u: number, v: number, mesh: WeldedMesh, at: number): number {
  const a = 10 * u, b = 10 * v;
  const k = (i: number) => q[a + i]! + q[b + i]!;
  const p = mesh.weldedPositions;
  const x = p[3 * at]!, y = p[3 * at + 1]!, z = p[3 * at + 2]!;
  return k(0) * x * x + 2 * k(1) * x * y + 2 * k(2) * x * z + 2 * k(3) * x + k(4) * y * y + 2 * k(5) * y * z + 2 * k(6) * y + k(7) * z * z + 2 * k(8) * z + k(9);
}

export function simplifyLossy(mesh: WeldedMesh, options: LossyOptions = {}): number {
  const start = mesh.liveCount;
  const ratio = options.ratio ?? (options.maxError !== undefined ? 0 : 0.5);
  const target = Math.max(1, options.target ?? Math.floor(start * ratio));
  const bound = options.maxError !== undefined ? options.maxError * options.maxError : Infinity;
  const keepBoundary = options.keepBoundary ?? true;
  const maxCollapses = options.maxCollapses ?? start;
  const q = new Float64Array(10 * mesh.weldedCount);
  for (let t = 0; t < mesh.triangleSlots; t++) {
    if (!mesh.isLive(t) || mesh.isCollapsed(t)) continue;
    const n = mesh.triangleNormal(t);
    if (!n) continue;
    const [a, b, c] = mesh.weldedTriple(t);
    const pa = mesh.point(a);
    const area = mesh.point(b).sub(pa).cross(mesh.point(c).sub(pa)).length() / 2;
    const d = -n.dot(pa);
    for (const w of [a, b, c]) addPlane(q, w, n.x, n.y, n.z, d, area);
  }
  const edges = new EdgeMap(mesh);
  if (keepBoundary) {
    for (let e = 0; e < edges.size; e++) {
      if (edges.count(e) !== 1) continue;
      const t = edges.triangle(e, 0);
      const n = mesh.triangleNormal(t);
      if (!n) continue;
      const a = edgeKeyLow(edges.keys[e]!), b = edgeKeyHigh(edges.keys[e]!);
      const pa = mesh.point(a), edge = mesh.point(b).sub(pa);
      const side = edge.cross(n);
      const length = side.length();
      if (!(length >= 1e-12)) continue;
      const m = side.scale(1 / length);
      const weight = edge.dot(edge) * BOUNDARY_WEIGHT;
      const d = -m.dot(pa);
      for (const w of [a, b]) addPlane(q, w, m.x, m.y, m.z, d, weight);
    }
  }
  const found = new Candidate();
  /** The candidate of edge (a, b) into `found`; false when there is none. */
  const candidate = (a: number, b: number): boolean => {
    found.found = false;
    const shared = mesh.sharedTriangleCount(a, b);
    if (shared !== 1 && shared !== 2) return false;
    const removeB = !keepBoundary || shared === 1 || mesh.isInterior(b);
    const removeA = !keepBoundary || shared === 1 || mesh.isInterior(a);
    if (removeB) {
      found.found = true;
      found.cost = cost(q, a, b, mesh, a);
      found.keep = a;
      found.remove = b;
    }
    if (removeA) {
      const other = cost(q, a, b, mesh, b);
      if (!found.found || other < found.cost) {
        found.found = true;
        found.cost = other;
        found.keep = b;
        found.remove = a;
      }
    }
    return found.found;
  };
  const heap = new MinHeap();
  for (const key of edges.keys) {
    if (candidate(edgeKeyLow(key), edgeKeyHigh(key)) && found.cost <= bound) heap.push(found.cost, found.keep, found.remove);
  }
  let count = start;
  let collapses = 0;
  while (count > target && collapses < maxCollapses) {
    if (!heap.pop()) break;
    if (!mesh.hasTriangles(heap.a) || !mesh.hasTriangles(heap.b)) continue;
    if (!candidate(heap.a, heap.b) || found.cost > bound) continue;
    if (found.cost > heap.cost + 1e-12) {
      heap.push(found.cost, found.keep, found.remove);
      continue;
    }
    const { keep, remove } = found;
    const shared = mesh.sharedTriangleCount(keep, remove);
    // Never below one triangle.
    if (count - shared < 1 || !collapseAllowed(mesh, keep, remove)) continue;
    mesh.merge(remove, keep);
    count -= shared;
    collapses++;
    for (let i = 0; i < 10; i++) q[10 * keep + i] += q[10 * remove + i]!;
    for (const n of mesh.neighbours(keep)) if (candidate(keep, n) && found.cost <= bound) heap.push(found.cost, found.keep, found.remove);
  }
  return mesh.liveCount;
}

/** The link condition, and no triangle of `remove` turning degenerate or flipping once it moves onto `keep`. */
function collapseAllowed(mesh: WeldedMesh, keep: number, remove: number): boolean {
  const shared = mesh.trianglesShared(keep, remove);
  const thirds = new Set(shared.flatMap((t) => mesh.weldedTriple(t)).filter((w) => w !== keep && w !== remove));
  const keepNeighbours = new Set(mesh.neighbours(keep));
  for (const n of mesh.neighbours(remove)) if (n !== keep && keepNeighbours.has(n) && !thirds.has(n)) return false;
  const target = mesh.point(keep);
  for (const t of mesh.weldedTriangles[remove]!) {
    if (shared.includes(t)) continue;
    const old = mesh.triangleNormal(t);
    const p = mesh.cornerCoordinates(t);
    for (let k = 0; k < 3; k++) if (mesh.weldedCorner(t, k) === remove) p.splice(3 * k, 3, target.x, target.y, target.z);
    const a = new Vec3(p[0]!, p[1]!, p[2]!), b = new Vec3(p[3]!, p[4]!, p[5]!), c = new Vec3(p[6]!, p[7]!, p[8]!);
    const crossLength = b.sub(a).cross(c.sub(a)).length();
    const longest = Math.max(b.sub(a).lengthSquared(), c.sub(b).lengthSquared(), a.sub(c).lengthSquared());
    if (crossLength < 1e-9 * longest) return false;
    const moved = movedNormal(mesh, t, remove, target);
    if (old && moved && moved.dot(old) < 0) return false;
  }
  return true;
}
