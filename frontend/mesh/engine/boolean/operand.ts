// A boolean operand as the clipping reads it: its triangles as corners with
// attributes in the merged material table, and its cache (box, box tree over
// the triangles, the inside test, the canonical plane of every triangle).
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { BoxTree } from "../../../platform/core/box_tree";
import { InsideTest, type InsideMode } from "../inside_test";
import type { Corner, Plane } from "./fragment";

export interface OperandTriangle {
  corners: [Corner, Corner, Corner];
  /** The unit plane of the triangle, undefined when it is degenerate. */
  plane: Plane | undefined;
}

/** The triangles of a mesh with per-vertex attributes, materials mapped by `materialMap`; non-finite coordinates read as 0. */
export function operandTriangles(mesh: TriMesh, materialMap: readonly number[]): OperandTriangle[] {
  const corners: Corner[] = [];
  for (let i = 0; i < mesh.vertexCount; i++) {
    const p = mesh.position(i), n = mesh.normal(i), uv = mesh.uv(i);
    const finite = (v: number) => (Number.isFinite(v) ? v + 0 : 0);
    corners.push({
      x: finite(p.x),
      y: finite(p.y),
      z: finite(p.z),
      normal: n ? [n.x, n.y, n.z] : undefined,
      uv: uv ? [uv.x, uv.y] : undefined,
      material: materialMap[mesh.vertexMaterial(i)] ?? 0,
    });
  }
  const indices = mesh.readTriangles();
  const out: OperandTriangle[] = [];
  for (let t = 0; t + 2 < indices.length; t += 3) {
    const a = corners[indices[t]!], b = corners[indices[t + 1]!], c = corners[indices[t + 2]!];
    if (!a || !b || !c) throw new Error(`mesh boolean: triangle ${t / 3} names a corner the mesh does not have`);
    out.push({ corners: [a, b, c], plane: planeOf(a, b, c) });
  }
  return out;
}

export function planeOf(a: Corner, b: Corner, c: Corner): Plane | undefined {
  const ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const length = Math.hypot(nx, ny, nz);
  if (!(length > 0)) return undefined;
  const plane = { nx: nx / length, ny: ny / length, nz: nz / length, d: 0 };
  plane.d = plane.nx * a.x + plane.ny * a.y + plane.nz * a.z;
  return plane;
}

/** Twice the triangle's area. */
export function doubledArea(t: OperandTriangle): number {
  const [a, b, c] = t.corners;
  const ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  return Math.hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
}

export interface Box {
  lower: [number, number, number];
  upper: [number, number, number];
}

export function boxOfCorners(corners: readonly Corner[]): Box {
  const box: Box = { lower: [Infinity, Infinity, Infinity], upper: [-Infinity, -Infinity, -Infinity] };
  for (const c of corners) addToBox(box, c);
  return box;
}

function addToBox(box: Box, c: Corner): void {
  const p = [c.x, c.y, c.z];
  for (let a = 0; a < 3; a++) {
    if (p[a]! < box.lower[a]!) box.lower[a] = p[a]!;
    if (p[a]! > box.upper[a]!) box.upper[a] = p[a]!;
  }
}

export function boxesMeet(a: Box, b: Box, margin = 0): boolean {
  for (let k = 0; k < 3; k++) if (a.lower[k]! > b.upper[k]! + margin || b.lower[k]! > a.upper[k]! + margin) return false;
  return true;
}

export function boxDiagonal(box: Box): number {
  if (!(box.upper[0] >= box.lower[0])) return 0;
  return Math.hypot(box.upper[0] - box.lower[0], box.upper[1] - box.lower[1], box.upper[2] - box.lower[2]);
}

const NORMAL_CELL = 0.001;
const SAME_NORMAL = 1 - 5e-9;

export class OperandCache {
  readonly box: Box;
  private readonly tree: BoxTree<number>;
  private readonly inside: InsideTest;
  /** Per triangle: its canonical plane (shared by the triangles of one plane), undefined when degenerate. */
  readonly canonicalPlanes: (Plane | undefined)[];

  constructor(
    readonly triangles: readonly OperandTriangle[],
    mode: InsideMode,
  ) {
    this.box = boxOfCorners(triangles.flatMap((t) => t.corners));
    const boxes = new Float64Array(6 * triangles.length);
    triangles.forEach((t, i) => {
      const b = boxOfCorners(t.corners);
      boxes.set([...b.lower, ...b.upper], 6 * i);
    });
    this.tree = BoxTree.overBoxes(boxes, { leafItems: 4 });
    this.inside = new InsideTest(
      triangles.map((t) => t.corners.flatMap((c) => [c.x, c.y, c.z])),
      mode,
    );
    this.canonicalPlanes = canonicalPlanes(triangles, boxDiagonal(this.box));
  }

  /** The triangles whose boxes touch the box grown by `margin`, in ascending order. */
  near(box: Box, margin: number): number[] {
    const found = this.tree.query(box.lower[0] - margin, box.lower[1] - margin, box.lower[2] - margin, box.upper[0] + margin, box.upper[1] + margin, box.upper[2] + margin);
    return found.sort((a, b) => a - b);
  }

  contains(x: number, y: number, z: number): boolean {
    return this.inside.contains(x, y, z);
  }
}

/**
 * One plane for the triangles that lie in it: largest triangles first, each
 * joins the first earlier plane in the 27 cells around its normal quantised
 * to 0.001 whose normal has a dot of at least 1 - 5e-9 and whose offset
 * differs by at most max(1e-15, 1e-7 x the diagonal); else it founds one.
 */
function canonicalPlanes(triangles: readonly OperandTriangle[], diagonal: number): (Plane | undefined)[] {
  const offsetTolerance = Math.max(1e-15, 1e-7 * diagonal);
  const order = triangles.map((_, i) => i).sort((i, j) => doubledArea(triangles[j]!) - doubledArea(triangles[i]!) || i - j);
  const cells = new Map<string, Plane[]>();
  const cellOf = (p: Plane) => [p.nx, p.ny, p.nz].map((v) => Math.round(v / NORMAL_CELL));
  const out: (Plane | undefined)[] = new Array(triangles.length);
  for (const i of order) {
    const plane = triangles[i]!.plane;
    if (!plane) continue;
    const [cx, cy, cz] = cellOf(plane);
    let found: Plane | undefined;
    search: for (let dx = -1; dx <= 1; dx++)
      for (let dy = -1; dy <= 1; dy++)
        for (let dz = -1; dz <= 1; dz++) {
          for (const p of cells.get(`${cx! + dx},${cy! + dy},${cz! + dz}`) ?? []) {
            if (p.nx * plane.nx + p.ny * plane.ny + p.nz * plane.nz >= SAME_NORMAL && Math.abs(p.d - plane.d) <= offsetTolerance) {
              found = p;
              break search;
            }
          }
        }
    if (!found) {
      found = plane;
      const key = `${cx},${cy},${cz}`;
      const list = cells.get(key);
      if (list) list.push(plane);
      else cells.set(key, [plane]);
    }
    out[i] = found;
  }
  return out;
}
