// Clipping one operand against the other's cache: every triangle is cut by
// the planes of the triangles that cross it and, where it lies in the plane
// of a triangle, by that triangle's edge planes; the pieces are kept by the
// inside test of their centroid (or always, when a coplanar cut forced them)
// and become fan triangles.
import { centroid, fanTriangles, flipped, longestEdge, splitByPlane, type Corner, type Fragment, type Plane } from "./fragment";
import { boxesMeet, boxOfCorners, planeOf, type OperandCache, type OperandTriangle } from "./operand";

export interface ClipSpecification {
  dropSameFacing: boolean;
  dropOppositeFacing: boolean;
  flip: boolean;
}

type Relation = "none" | "crossing" | "coplanar";

function distance(plane: Plane, c: Corner): number {
  return plane.nx * c.x + plane.ny * c.y + plane.nz * c.z - plane.d;
}

/** Whether two coplanar triangles overlap in their plane (separating axes of their edges, projected along the normal's largest axis). */
function overlapInPlane(a: readonly Corner[], b: readonly Corner[], plane: Plane, tolerance: number): boolean {
  const axis = Math.abs(plane.nx) >= Math.abs(plane.ny) && Math.abs(plane.nx) >= Math.abs(plane.nz) ? 0 : Math.abs(plane.ny) >= Math.abs(plane.nz) ? 1 : 2;
  const project = (c: Corner): [number, number] => (axis === 0 ? [c.y, c.z] : axis === 1 ? [c.z, c.x] : [c.x, c.y]);
  const pa = a.map(project), pb = b.map(project);
  for (const polygon of [pa, pb]) {
    for (let i = 0; i < polygon.length; i++) {
      const p = polygon[i]!, q = polygon[(i + 1) % polygon.length]!;
      const ex = -(q[1] - p[1]), ey = q[0] - p[0];
      const length = Math.hypot(ex, ey);
      if (!(length > 0)) continue;
      const range = (points: [number, number][]) => {
        let lo = Infinity, hi = -Infinity;
        for (const r of points) {
          const v = (r[0] * ex + r[1] * ey) / length;
          lo = Math.min(lo, v);
          hi = Math.max(hi, v);
        }
        return [lo, hi] as const;
      };
      const [la, ha] = range(pa), [lb, hb] = range(pb);
      if (la >= hb - tolerance || lb >= ha - tolerance) return false;
    }
  }
  return true;
}

/** How a fan triangle of a polygon meets a triangle of the other operand; coplanar wins over crossing. */
function relation(fan: readonly Corner[], fanPlane: Plane, other: OperandTriangle): Relation {
  const otherPlane = other.plane;
  if (!otherPlane) return "none";
  const L = Math.max(longestEdge(fan), longestEdge(other.corners));
  const tol = Math.max(1e-15, 1e-7 * L);
  const loose = Math.max(1e-15, 2e-5 * L);
  if (!boxesMeet(boxOfCorners(fan), boxOfCorners(other.corners), 10 * tol + loose)) return "none";
  const fanDistances = fan.map((c) => distance(otherPlane, c));
  const otherDistances = other.corners.map((c) => distance(fanPlane, c));
  const within = (values: number[], limit: number) => values.every((v) => Math.abs(v) <= limit);
  const dot = fanPlane.nx * otherPlane.nx + fanPlane.ny * otherPlane.ny + fanPlane.nz * otherPlane.nz;
  const coplanarLimit = Math.max(5 * tol, loose);
  const coplanar =
    (within(fanDistances, coplanarLimit) && within(otherDistances, coplanarLimit) && Math.abs(dot) > 0.9999999) || (within(fanDistances, tol) && within(otherDistances, tol));
  if (coplanar) return overlapInPlane(fan, other.corners, otherPlane, tol) ? "coplanar" : "none";
  const oneSided = (values: number[]) => {
    const nearest = Math.min(...values.map(Math.abs));
    return (values.every((v) => v >= 0) || values.every((v) => v <= 0)) && nearest > 10 * tol;
  };
  if (oneSided(fanDistances) || oneSided(otherDistances)) return "none";
  if (!fanDistances.some((v) => Math.abs(v) > tol)) return "none";
  // Each triangle meets the other's plane in a stretch of the line where the planes meet; they intersect (touching
  // counts) where the two stretches overlap.
  const lx = fanPlane.ny * otherPlane.nz - fanPlane.nz * otherPlane.ny, ly = fanPlane.nz * otherPlane.nx - fanPlane.nx * otherPlane.nz, lz = fanPlane.nx * otherPlane.ny - fanPlane.ny * otherPlane.nx;
  const a = section(fan, fanDistances, lx, ly, lz, tol), b = section(other.corners, otherDistances, lx, ly, lz, tol);
  const length = Math.hypot(lx, ly, lz);
  // (Planes within a small angle of each other meet along a line their corners place poorly: those are cut.)
  if (a && b && length > 1e-6 && (Math.max(a[0], b[0]) - Math.min(a[1], b[1])) / length > 10 * tol) return "none";
  return "crossing";
}

/** The extent along (lx, ly, lz) of where a triangle meets a plane, from its corners' distances to it (within tol counting as on it). */
function section(corners: readonly Corner[], distances: readonly number[], lx: number, ly: number, lz: number, tol: number): [number, number] | undefined {
  let lo = Infinity, hi = -Infinity;
  const add = (x: number, y: number, z: number) => {
    const t = x * lx + y * ly + z * lz;
    lo = Math.min(lo, t);
    hi = Math.max(hi, t);
  };
  for (let i = 0; i < 3; i++) {
    const p = corners[i]!, q = corners[(i + 1) % 3]!, dp = distances[i]!, dq = distances[(i + 1) % 3]!;
    if (Math.abs(dp) <= tol) add(p.x, p.y, p.z);
    if ((dp > tol && dq < -tol) || (dp < -tol && dq > tol)) {
      const s = dp / (dp - dq);
      add(p.x + s * (q.x - p.x), p.y + s * (q.y - p.y), p.z + s * (q.z - p.z));
    }
  }
  return lo <= hi ? [lo, hi] : undefined;
}

/** The relation of a polygon to a triangle over the polygon's fan triangles. */
function polygonRelation(corners: readonly Corner[], other: OperandTriangle): Relation {
  let found: Relation = "none";
  for (let i = 1; i + 1 < corners.length; i++) {
    const fan = [corners[0]!, corners[i]!, corners[i + 1]!];
    const plane = planeOf(fan[0]!, fan[1]!, fan[2]!);
    if (!plane) continue;
    const r = relation(fan, plane, other);
    if (r === "coplanar") return r;
    if (r === "crossing") found = r;
  }
  return found;
}

/** The planes through a triangle's edges, perpendicular to it, facing into it. */
function edgePlanes(triangle: OperandTriangle): Plane[] {
  const n = triangle.plane!;
  const planes: Plane[] = [];
  const [a, b, c] = triangle.corners;
  for (const [p, q, r] of [[a, b, c], [b, c, a], [c, a, b]] as const) {
    const ex = q.x - p.x, ey = q.y - p.y, ez = q.z - p.z;
    let nx = n.ny * ez - n.nz * ey, ny = n.nz * ex - n.nx * ez, nz = n.nx * ey - n.ny * ex;
    const length = Math.hypot(nx, ny, nz);
    if (!(length > 0)) continue;
    nx /= length;
    ny /= length;
    nz /= length;
    let d = nx * p.x + ny * p.y + nz * p.z;
    if (nx * r.x + ny * r.y + nz * r.z - d < 0) {
      nx = -nx;
      ny = -ny;
      nz = -nz;
      d = -d;
    }
    planes.push({ nx, ny, nz, d });
  }
  return planes;
}

function facingSign(corners: readonly Corner[], plane: Plane): number {
  let x = 0, y = 0, z = 0;
  for (let i = 1; i + 1 < corners.length; i++) {
    const p = planeOf(corners[0]!, corners[i]!, corners[i + 1]!);
    if (p) {
      x += p.nx;
      y += p.ny;
      z += p.nz;
    }
  }
  return x * plane.nx + y * plane.ny + z * plane.nz;
}

/**
 * The fragments of `triangles` (skipping those in `handled`) that lie on the
 * wanted side of the cache: outside, or inside when `keepInside`.
 */
export function clipOperand(
  triangles: readonly OperandTriangle[],
  cache: OperandCache,
  keepInside: boolean,
  specification: ClipSpecification,
  handled: ReadonlySet<number> = new Set(),
): Fragment[] {
  const kept: Fragment[] = [];
  const keep = (fragment: Fragment) => {
    kept.push(specification.flip ? { corners: flipped(fragment.corners), forced: fragment.forced } : fragment);
  };
  triangles.forEach((triangle, index) => {
    if (handled.has(index) || !triangle.plane) return;
    const box = boxOfCorners(triangle.corners);
    if (!boxesMeet(box, cache.box)) {
      if (!keepInside) keep({ corners: triangle.corners.slice(), forced: false });
      return;
    }
    const L = longestEdge(triangle.corners);
    let pieces: Fragment[] = [{ corners: triangle.corners.slice(), forced: false }];
    for (const o of cache.near(box, 10 * Math.max(1e-15, 1e-7 * L) + Math.max(1e-15, 2e-5 * L))) {
      const other = cache.triangles[o]!;
      const next: Fragment[] = [];
      for (const piece of pieces) {
        if (piece.forced) {
          next.push(piece);
          continue;
        }
        const r = polygonRelation(piece.corners, other);
        if (r === "crossing") {
          const { front, back } = splitByPlane(piece.corners, cache.canonicalPlanes[o]!);
          if (front) next.push({ corners: front, forced: false });
          if (back) next.push({ corners: back, forced: false });
        } else if (r === "coplanar") {
          let inner: Corner[] | undefined = piece.corners;
          for (const plane of edgePlanes(other)) {
            if (!inner) break;
            const { front, back } = splitByPlane(inner, plane);
            if (back) next.push({ corners: back, forced: false });
            inner = front;
          }
          if (inner) {
            const same = facingSign(inner, other.plane!) > 0;
            const dropped = same ? specification.dropSameFacing : specification.dropOppositeFacing;
            if (!dropped) next.push({ corners: inner, forced: true });
          }
        } else next.push(piece);
      }
      pieces = next;
    }
    for (const piece of pieces) {
      if (piece.forced) {
        keep(piece);
        continue;
      }
      const c = centroid(piece.corners);
      if (c && cache.contains(c[0], c[1], c[2]) === keepInside) keep(piece);
    }
  });
  return kept.filter((f) => fanTriangles(f.corners).length > 0);
}
