// The error-bounded lossy simplifier: edge collapses ordered by quadric
// error (planes of the triangles round each vertex, and with the boundary
// kept, planes through open edges weighted by 1000), onto one of the two end
// points, refusing collapses that break the link condition, make a
// degenerate triangle or flip one.
//
// Order: the cheapest candidate goes first; of equal costs the one whose kept
// vertex has the smaller id, then the one whose removed vertex has the
// smaller id (the heap's total order), so the result depends only on the
// mesh, never on the heap's layout. Candidates are pushed anew for the edges
// round the kept vertex after each collapse; a popped entry is checked again
// and pushed back when its cost rose by more than 1e-12, unless the entry
// pushed anew for its edge is still the same (the push would only repeat it).
import { MinHeap } from "./min_heap";
import { Fan, sq, unitNormalInto, type WeldedMesh } from "./welded_mesh";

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

/**
 * Per welded vertex, STRIDE numbers in one array: its quadric's ten numbers,
 * then its x y z. A cost reads both ends' quadrics and positions from two
 * stretches of 104 bytes instead of four places (no padding: every page of a
 * fresh array costs a fault on first touch).
 */
const STRIDE = 13;
const POSITION = 10;

function addPlane(q: Float64Array, w: number, a: number, b: number, c: number, d: number, weight: number): void {
  const o = STRIDE * w;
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

/**
 * The costs of collapsing edge (u, v) onto u and onto v: the sum of their
 * quadrics evaluated at each end, into `costs` (read once for both ends).
 */
function costsInto(q: Float64Array, u: number, v: number, costs: Float64Array): void {
  const a = STRIDE * u, b = STRIDE * v;
  const k0 = q[a]! + q[b]!, k1 = q[a + 1]! + q[b + 1]!, k2 = q[a + 2]! + q[b + 2]!, k3 = q[a + 3]! + q[b + 3]!, k4 = q[a + 4]! + q[b + 4]!;
  const k5 = q[a + 5]! + q[b + 5]!, k6 = q[a + 6]! + q[b + 6]!, k7 = q[a + 7]! + q[b + 7]!, k8 = q[a + 8]! + q[b + 8]!, k9 = q[a + 9]! + q[b + 9]!;
  let x = q[a + POSITION]!, y = q[a + POSITION + 1]!, z = q[a + POSITION + 2]!;
  costs[0] = k0 * x * x + 2 * k1 * x * y + 2 * k2 * x * z + 2 * k3 * x + k4 * y * y + 2 * k5 * y * z + 2 * k6 * y + k7 * z * z + 2 * k8 * z + k9;
  x = q[b + POSITION]!;
  y = q[b + POSITION + 1]!;
  z = q[b + POSITION + 2]!;
  costs[1] = k0 * x * x + 2 * k1 * x * y + 2 * k2 * x * z + 2 * k3 * x + k4 * y * y + 2 * k5 * y * z + 2 * k6 * y + k7 * z * z + 2 * k8 * z + k9;
}

/** The side 3t + k of the first live triangle of a that has the edge (a, b), k its corner where the side starts. */
function sideOf(mesh: WeldedMesh, a: number, b: number): number {
  const lists = mesh.weldedTriangles;
  for (let i = lists.start[a]!, end = i + lists.length[a]!; i < end; i++) {
    const t = lists.items[i]!;
    for (let k = 0; k < 3; k++) {
      const from = mesh.weldedCorner(t, k), to = mesh.weldedCorner(t, k === 2 ? 0 : k + 1);
      if ((from === a && to === b) || (from === b && to === a)) return 3 * t + k;
    }
  }
  return -1;
}

export function simplifyLossy(mesh: WeldedMesh, options: LossyOptions = {}): number {
  const start = mesh.liveCount;
  const ratio = options.ratio ?? (options.maxError !== undefined ? 0 : 0.5);
  const target = Math.max(1, options.target ?? Math.floor(start * ratio));
  const bound = options.maxError !== undefined ? options.maxError * options.maxError : Infinity;
  const keepBoundary = options.keepBoundary ?? true;
  const maxCollapses = options.maxCollapses ?? start;
  // Quadrics and positions (collapses move no vertex).
  const q = mesh.scratch.float64(STRIDE * mesh.weldedCount);
  const normal = new Float64Array(3);
  const triangles = mesh.triangles, cp = mesh.cornerPositions, wp = mesh.weldedPositions, weldOf = mesh.cornerWeld;
  // Per welded vertex its triangles (the pool's arrays are read afresh after every merge: merging may move them).
  const lists = mesh.weldedTriangles;
  for (let t = 0; t < mesh.triangleSlots; t++) {
    if (!mesh.isLive(t) || mesh.isCollapsed(t)) continue;
    const c0 = 3 * triangles[3 * t]!, c1 = 3 * triangles[3 * t + 1]!, c2 = 3 * triangles[3 * t + 2]!;
    if (!unitNormalInto(cp[c0]!, cp[c0 + 1]!, cp[c0 + 2]!, cp[c1]!, cp[c1 + 1]!, cp[c1 + 2]!, cp[c2]!, cp[c2 + 1]!, cp[c2 + 2]!, normal)) continue;
    const a = mesh.weldedCorner(t, 0), b = mesh.weldedCorner(t, 1), c = mesh.weldedCorner(t, 2);
    const ax = wp[3 * a]!, ay = wp[3 * a + 1]!, az = wp[3 * a + 2]!;
    const ux = wp[3 * b]! - ax, uy = wp[3 * b + 1]! - ay, uz = wp[3 * b + 2]! - az;
    const vx = wp[3 * c]! - ax, vy = wp[3 * c + 1]! - ay, vz = wp[3 * c + 2]! - az;
    const area = Math.hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx) / 2;
    const nx = normal[0]!, ny = normal[1]!, nz = normal[2]!;
    const d = -(nx * ax + ny * ay + nz * az);
    addPlane(q, a, nx, ny, nz, d, area);
    addPlane(q, b, nx, ny, nz, d, area);
    addPlane(q, c, nx, ny, nz, d, area);
  }
  for (let w = 0; w < mesh.weldedCount; w++) {
    q[STRIDE * w + POSITION] = wp[3 * w]!;
    q[STRIDE * w + POSITION + 1] = wp[3 * w + 1]!;
    q[STRIDE * w + POSITION + 2] = wp[3 * w + 2]!;
  }
  // Edges are read from the fans of their smaller ends (no edge map: for a large mesh the fans are cheaper than
  // the map's memory): per welded vertex its neighbours and the number of its triangles each is on.
  const fan = new Fan();
  // Per welded vertex whether it is interior: 1 yes, 0 no, -1 not known (a collapse changed its fan).
  const interior = new Int8Array(mesh.weldedCount);
  // Boundary edges (on one triangle) as their side 3t + k of that triangle and their two ends.
  const boundary: number[] = [];
  for (let w = 0; w < mesh.weldedCount; w++) {
    if (!mesh.hasTriangles(w)) continue;
    interior[w] = mesh.fanInto(w, fan) ? 1 : 0;
    if (!keepBoundary) continue;
    for (let i = 0; i < fan.count; i++) {
      const n = fan.neighbours[i]!;
      if (n > w && fan.shares[i] === 1) boundary.push(sideOf(mesh, w, n), w, n);
    }
  }
  if (keepBoundary) {
    // In side order, the order the planes were always added in (sums in another order differ in the last bits).
    const order = Array.from({ length: boundary.length / 3 }, (_, i) => i).sort((i, j) => boundary[3 * i]! - boundary[3 * j]!);
    for (const i of order) {
      const t = Math.floor(boundary[3 * i]! / 3);
      const n = mesh.triangleNormal(t);
      if (!n) continue;
      const a = boundary[3 * i + 1]!, b = boundary[3 * i + 2]!;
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
  const isInterior = (w: number): boolean => {
    let known = interior[w]!;
    if (known < 0) interior[w] = known = mesh.isInterior(w) ? 1 : 0;
    return known === 1;
  };
  const found = new Candidate();
  const costs = new Float64Array(2);
  // The triangles both ends of an edge share: their two lists compared item by item while that is short (both lists
  // are read anyway; nothing per triangle), else through marks per triangle slot, made when first needed.
  let triangleMarks: Int32Array | undefined;
  let markRound = 0;
  const sharedCount = (a: number, b: number): number => {
    const items = lists.items, fromA = lists.start[a]!, endA = fromA + lists.length[a]!, fromB = lists.start[b]!, endB = fromB + lists.length[b]!;
    let shared = 0;
    if ((endA - fromA) * (endB - fromB) <= 256) {
      for (let i = fromA; i < endA; i++) {
        const t = items[i]!;
        for (let j = fromB; j < endB; j++) {
          if (items[j] === t) {
            shared++;
            break;
          }
        }
      }
      return shared;
    }
    triangleMarks ??= mesh.scratch.int32(mesh.triangleSlots);
    if (++markRound === 0x7fffffff) {
      triangleMarks.fill(0);
      markRound = 1;
    }
    const round = markRound;
    for (let i = fromA; i < endA; i++) triangleMarks[items[i]!] = round;
    for (let i = fromB; i < endB; i++) if (triangleMarks[items[i]!] === round) shared++;
    return shared;
  };
  /** The candidate of edge (a, b), whose ends share `shared` triangles, into `found`; false when there is none. */
  const candidate = (a: number, b: number, shared: number): boolean => {
    found.found = false;
    if (shared !== 1 && shared !== 2) return false;
    const removeB = !keepBoundary || shared === 1 || isInterior(b);
    const removeA = !keepBoundary || shared === 1 || isInterior(a);
    if (!removeA && !removeB) return false;
    costsInto(q, a, b, costs);
    if (removeB) {
      found.found = true;
      found.cost = costs[0]!;
      found.keep = a;
      found.remove = b;
    }
    if (removeA) {
      const other = costs[1]!;
      if (!found.found || other < found.cost) {
        found.found = true;
        found.cost = other;
        found.keep = b;
        found.remove = a;
      }
    }
    return found.found;
  };
  const heap = new MinHeap(3 * mesh.liveCount, mesh.scratch);
  // Per welded vertex whether it has triangles, kept up to date through the collapses (read for every popped entry).
  const alive = mesh.scratch.uint8(mesh.weldedCount, false);
  for (let w = 0; w < mesh.weldedCount; w++) alive[w] = mesh.hasTriangles(w) ? 1 : 0;
  // Corners of the removed vertex's triangles, written by index (an emptied array would give its storage up).
  const touched: number[] = [];
  const check = new CollapseCheck(mesh, q);
  // Every edge's candidate, in no order: the heap is ordered once all are in.
  for (let w = 0; w < mesh.weldedCount; w++) {
    if (!alive[w]) continue;
    mesh.fanInto(w, fan);
    for (let i = 0; i < fan.count; i++) {
      const n = fan.neighbours[i]!;
      if (n > w && candidate(w, n, fan.shares[i]!) && found.cost <= bound) heap.append(found.cost, found.keep, found.remove);
    }
  }
  heap.restore();
  let count = start;
  let collapses = 0;
  // Per welded vertex the number of collapses done when it last kept one (its quadric changed and its edges were
  // pushed anew) and when its interior flag may last have changed. An edge's candidate depends on its ends'
  // quadrics and flags and on the triangles they share, and a collapse changes the shared count only of edges at
  // the kept vertex: while neither end's flag changed since the later end last kept a collapse, the candidate is
  // the entry pushed for the edge then, and that entry is still in the heap (an older entry whose cost rose was
  // popped before it).
  const keptAt = mesh.scratch.int32(mesh.weldedCount);
  const touchedAt = mesh.scratch.int32(mesh.weldedCount);
  /** Whether the candidate in `found` for edge (a, b), whose cost rose, is already in the heap. */
  const inHeapAlready = (a: number, b: number, shared: number): boolean => {
    const later = keptAt[a]! > keptAt[b]! ? keptAt[a]! : keptAt[b]!;
    if (touchedAt[a]! > later || touchedAt[b]! > later) return false;
    // That entry was made from its kept vertex's side: with both directions at the same cost the side decides.
    if (keptAt[a]! >= keptAt[b]!) return true;
    const { cost, keep } = found;
    return candidate(b, a, shared) && found.cost === cost && found.keep === keep;
  };
  // About how many heap entries name a vertex gone since the last compaction (the removed vertices' edges).
  let deadEntries = 0;
  const bothAlive = (a: number, b: number): boolean => alive[a] === 1 && alive[b] === 1;
  while (count > target && collapses < maxCollapses) {
    if (4 * deadEntries > heap.size) {
      heap.compact(bothAlive);
      deadEntries = 0;
    }
    if (!heap.pop()) break;
    const a = heap.a, b = heap.b;
    if (!alive[a] || !alive[b]) continue;
    const shared = sharedCount(a, b);
    if (!candidate(a, b, shared) || found.cost > bound) continue;
    if (found.cost > heap.cost + 1e-12) {
      const { cost, keep, remove } = found;
      if (!inHeapAlready(a, b, shared)) heap.push(cost, keep, remove);
      continue;
    }
    const { keep, remove } = found;
    // Never below one triangle.
    if (count - shared < 1 || !check.allowed(keep, remove)) continue;
    collapses++;
    // Every corner of remove's triangles gets a new fan. One along an edge of two triangles that passed the link
    // check stays interior when it was: its neighbours' counts of its triangles stay 2 (remove's become keep's).
    const keepsInterior = shared === 2;
    let touchedCount = 0;
    const removeFrom = lists.start[remove]!, removeEnd = removeFrom + lists.length[remove]!;
    deadEntries += removeEnd - removeFrom;
    for (let i = removeFrom; i < removeEnd; i++) {
      const t = lists.items[i]!;
      for (let k = 0; k < 3; k++) {
        const w = mesh.weldedCorner(t, k);
        if (!keepsInterior || interior[w] !== 1) {
          interior[w] = -1;
          touchedAt[w] = collapses;
        }
        touched[touchedCount++] = w;
      }
    }
    mesh.merge(remove, keep);
    for (let i = 0; i < touchedCount; i++) alive[touched[i]!] = mesh.hasTriangles(touched[i]!) ? 1 : 0;
    count -= shared;
    keptAt[keep] = collapses;
    for (let i = 0; i < 10; i++) q[STRIDE * keep + i] += q[STRIDE * remove + i]!;
    interior[keep] = mesh.fanInto(keep, fan) ? 1 : 0;
    for (let i = 0; i < fan.count; i++) {
      if (candidate(keep, fan.neighbours[i]!, fan.shares[i]!) && found.cost <= bound) heap.push(found.cost, found.keep, found.remove);
    }
  }
  return mesh.liveCount;
}

/**
 * The link condition, and no triangle of `remove` turning degenerate or
 * flipping once it moves onto `keep`. Reuses its marks and normals from call
 * to call: it runs once per collapse.
 */
class CollapseCheck {
  /** Per welded vertex: the round it was last seen as a neighbour of `keep`, and as a third corner of a shared triangle. */
  private readonly keepNeighbour: Int32Array;
  private readonly third: Int32Array;
  private round = 0;
  private readonly before = new Float64Array(3);
  private readonly after = new Float64Array(3);

  /** `q`: per welded vertex STRIDE numbers, its x y z from POSITION on; a corner's position is its welded vertex's. */
  constructor(
    private readonly mesh: WeldedMesh,
    private readonly q: Float64Array,
  ) {
    this.keepNeighbour = mesh.scratch.int32(mesh.weldedCount);
    this.third = mesh.scratch.int32(mesh.weldedCount);
  }

  allowed(keep: number, remove: number): boolean {
    const mesh = this.mesh;
    const round = ++this.round;
    const triangles = mesh.triangles, weldOf = mesh.cornerWeld, wp = this.q;
    const lists = mesh.weldedTriangles, items = lists.items;
    for (let i = lists.start[keep]!, end = i + lists.length[keep]!; i < end; i++) {
      const t = items[i]!;
      for (let k = 0; k < 3; k++) this.keepNeighbour[weldOf[triangles[3 * t + k]!]!] = round;
    }
    const from = lists.start[remove]!, end = from + lists.length[remove]!;
    for (let i = from; i < end; i++) {
      const t = items[i]!;
      const w0 = weldOf[triangles[3 * t]!]!, w1 = weldOf[triangles[3 * t + 1]!]!, w2 = weldOf[triangles[3 * t + 2]!]!;
      if (w0 !== keep && w1 !== keep && w2 !== keep) continue;
      this.third[w0] = round;
      this.third[w1] = round;
      this.third[w2] = round;
    }
    for (let i = from; i < end; i++) {
      const t = items[i]!;
      for (let k = 0; k < 3; k++) {
        const n = weldOf[triangles[3 * t + k]!]!;
        if (n !== keep && n !== remove && this.keepNeighbour[n] === round && this.third[n] !== round) return false;
      }
    }
    const k = STRIDE * keep + POSITION;
    const kx = wp[k]!, ky = wp[k + 1]!, kz = wp[k + 2]!;
    for (let i = from; i < end; i++) {
      const t = items[i]!;
      const c0 = triangles[3 * t]!, c1 = triangles[3 * t + 1]!, c2 = triangles[3 * t + 2]!;
      const r0 = weldOf[c0] === remove, r1 = weldOf[c1] === remove, r2 = weldOf[c2] === remove;
      if (weldOf[c0] === keep || weldOf[c1] === keep || weldOf[c2] === keep) continue;
      const a = STRIDE * weldOf[c0]! + POSITION, b = STRIDE * weldOf[c1]! + POSITION, c = STRIDE * weldOf[c2]! + POSITION;
      const ax = wp[a]!, ay = wp[a + 1]!, az = wp[a + 2]!;
      const bx = wp[b]!, by = wp[b + 1]!, bz = wp[b + 2]!;
      const cx = wp[c]!, cy = wp[c + 1]!, cz = wp[c + 2]!;
      const hadNormal = unitNormalInto(ax, ay, az, bx, by, bz, cx, cy, cz, this.before);
      // The corners on `remove` moved onto `keep`.
      const mx0 = r0 ? kx : ax, my0 = r0 ? ky : ay, mz0 = r0 ? kz : az;
      const mx1 = r1 ? kx : bx, my1 = r1 ? ky : by, mz1 = r1 ? kz : bz;
      const mx2 = r2 ? kx : cx, my2 = r2 ? ky : cy, mz2 = r2 ? kz : cz;
      const ux = mx1 - mx0, uy = my1 - my0, uz = mz1 - mz0, vx = mx2 - mx0, vy = my2 - my0, vz = mz2 - mz0;
      const crossLength = Math.sqrt(sq(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx));
      const wx = mx2 - mx1, wy = my2 - my1, wz = mz2 - mz1;
      const longest = Math.max(ux * ux + uy * uy + uz * uz, wx * wx + wy * wy + wz * wz, vx * vx + vy * vy + vz * vz);
      if (crossLength < 1e-9 * longest) return false;
      if (hadNormal && unitNormalInto(mx0, my0, mz0, mx1, my1, mz1, mx2, my2, mz2, this.after)) {
        const o = this.before, m = this.after;
        if (m[0]! * o[0]! + m[1]! * o[1]! + m[2]! * o[2]! < 0) return false;
      }
    }
    return true;
  }
}
