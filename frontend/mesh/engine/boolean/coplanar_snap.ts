// The coplanar pre-pass of a step: vertices of either operand that lie close
// to a plane both operands share, over one of that plane's triangles, are
// moved onto the plane, so that faces meant to coincide do so exactly before
// the shared-plane regions and the clipping compare them. A vertex near
// several planes is projected onto each in turn, skipping a plane whose
// normal is nearly a combination of the earlier ones (less than 0.25 of it
// left), as a corner where two shared planes meet at a slant.
import { BoxTree } from "../../../platform/core/box_tree";
import type { Corner, Plane } from "./fragment";
import { boxDiagonal, boxOfCorners, planeOf, type Box, type OperandTriangle } from "./operand";
import { planeTolerance, type SharedPlane } from "./shared_planes";

const MAX_PLANES = 3;
const INDEPENDENT = 0.25;

/** The distinct corners of the triangles. */
function cornersOf(triangles: readonly OperandTriangle[]): Corner[] {
  const seen = new Set<Corner>();
  for (const t of triangles) for (const c of t.corners) seen.add(c);
  return [...seen];
}

/** Whether the corner, moved onto the plane, lies in one of the triangles (within the tolerance in the plane). */
function overTriangle(c: Corner, plane: Plane, triangles: readonly OperandTriangle[], tree: BoxTree<number>, tolerance: number): boolean {
  const candidates = tree.query(c.x - tolerance, c.y - tolerance, c.z - tolerance, c.x + tolerance, c.y + tolerance, c.z + tolerance);
  for (const i of candidates) {
    const [a, b, d] = triangles[i]!.corners;
    let inside = true;
    for (const [p, q] of [[a, b], [b, d], [d, a]] as const) {
      // The edge's inward direction in the plane: n x (q - p).
      const ex = q.x - p.x, ey = q.y - p.y, ez = q.z - p.z;
      const ix = plane.ny * ez - plane.nz * ey, iy = plane.nz * ex - plane.nx * ez, iz = plane.nx * ey - plane.ny * ex;
      const length = Math.hypot(ix, iy, iz);
      if (!(length > 0)) continue;
      const facing = triangles[i]!.plane!;
      const sign = facing.nx * plane.nx + facing.ny * plane.ny + facing.nz * plane.nz >= 0 ? 1 : -1;
      if ((sign * (ix * (c.x - p.x) + iy * (c.y - p.y) + iz * (c.z - p.z))) / length < -tolerance) {
        inside = false;
        break;
      }
    }
    if (inside) return true;
  }
  return false;
}

/**
 * Moves the corners of both operands' triangles onto the planes they share
 * (in place: the triangles are the step's own copies) and renews the planes
 * of the triangles. The shared planes name `first`'s triangles under `a`.
 */
export function snapOntoSharedPlanes(planes: readonly SharedPlane[], first: readonly OperandTriangle[], second: readonly OperandTriangle[], firstBox: Box, secondBox: Box): void {
  if (planes.length === 0) return;
  const snaps = new Map<Corner, Plane[]>();
  for (const [own, box] of [[first, firstBox], [second, secondBox]] as const) {
    const corners = cornersOf(own);
    const boxes = new Float64Array(6 * corners.length);
    corners.forEach((c, i) => boxes.set([c.x, c.y, c.z, c.x, c.y, c.z], 6 * i));
    const cornerTree = BoxTree.overBoxes(boxes, { leafItems: 8 });
    const overTolerance = Math.max(1e-15, 1e-6 * boxDiagonal(box));
    for (const shared of planes) {
      const triangles = [...shared.a.map((i) => first[i]!), ...shared.b.map((i) => second[i]!)];
      const tolerance = Math.max(1e-15, ...triangles.map(planeTolerance));
      const planeBoxes = new Float64Array(6 * triangles.length);
      triangles.forEach((t, i) => {
        const b = boxOfCorners(t.corners);
        planeBoxes.set([...b.lower.map((v) => v - tolerance), ...b.upper.map((v) => v + tolerance)], 6 * i);
      });
      const triangleTree = BoxTree.overBoxes(planeBoxes, { leafItems: 4 });
      const reach = boxOfCorners(triangles.flatMap((t) => t.corners));
      const plane = shared.plane;
      for (const i of cornerTree.query(reach.lower[0] - tolerance, reach.lower[1] - tolerance, reach.lower[2] - tolerance, reach.upper[0] + tolerance, reach.upper[1] + tolerance, reach.upper[2] + tolerance)) {
        const c = corners[i]!;
        const distance = plane.nx * c.x + plane.ny * c.y + plane.nz * c.z - plane.d;
        if (distance === 0 || Math.abs(distance) > tolerance || !overTriangle(c, plane, triangles, triangleTree, overTolerance)) continue;
        const list = snaps.get(c);
        if (list) list.push(plane);
        else snaps.set(c, [plane]);
      }
    }
  }
  for (const [c, list] of snaps) {
    const basis: [number, number, number][] = [];
    for (const plane of list) {
      if (basis.length === MAX_PLANES) break;
      let rx = plane.nx, ry = plane.ny, rz = plane.nz;
      for (const [ex, ey, ez] of basis) {
        const dot = rx * ex + ry * ey + rz * ez;
        rx -= dot * ex;
        ry -= dot * ey;
        rz -= dot * ez;
      }
      const left = Math.hypot(rx, ry, rz);
      if (left < INDEPENDENT) continue;
      basis.push([rx / left, ry / left, rz / left]);
      const distance = plane.nx * c.x + plane.ny * c.y + plane.nz * c.z - plane.d;
      c.x -= distance * plane.nx;
      c.y -= distance * plane.ny;
      c.z -= distance * plane.nz;
    }
  }
  for (const t of [...first, ...second]) t.plane = planeOf(t.corners[0], t.corners[1], t.corners[2]);
}
