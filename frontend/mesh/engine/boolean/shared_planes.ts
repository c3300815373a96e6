// The planes both operands of a step have faces in: each operand's triangles
// near the other are clustered by plane (normal within 0.001 rad, corners on
// the cluster's plane), clusters of the two operands in one plane are paired,
// and the remaining triangles of either operand close to a paired plane join
// it. The shared-plane regions resolve these planes in 2-D.
import { longestEdge, type Plane } from "./fragment";
import { boxesMeet, boxOfCorners, doubledArea, type Box, type OperandTriangle } from "./operand";

export interface SharedPlane {
  /** The plane of the group's first (largest) triangle; facing is read against its normal. */
  plane: Plane;
  /** Triangle indices of each operand on the plane. */
  a: number[];
  b: number[];
}

const CLUSTER_COS = Math.cos(0.001);
const JOIN_COS = Math.cos(0.004);
const NORMAL_CELL = 0.008;
/** How close (radians) to a cell's side a normal looks into the next cell: clustering (0.001) and the first cut (the join angle 0.004 plus the clustering angle), with room for rounding. */
const CLUSTER_BORDER = 0.0015;
const FILTER_BORDER = 0.0055;

interface Cluster {
  plane: Plane;
  tolerance: number;
  triangles: number[];
}

/** The plane tolerance of a triangle: 2e-5 x its longest edge (floor 1e-15). */
export function planeTolerance(t: OperandTriangle): number {
  return Math.max(1e-15, 2e-5 * longestEdge(t.corners));
}

/** Whether the triangle lies in the plane: normals within the cosine either way, every corner within the tolerance. */
function liesIn(t: OperandTriangle, plane: Plane, cos: number, tolerance: number): boolean {
  const p = t.plane!;
  if (Math.abs(p.nx * plane.nx + p.ny * plane.ny + p.nz * plane.nz) < cos) return false;
  return t.corners.every((c) => Math.abs(plane.nx * c.x + plane.ny * c.y + plane.nz * c.z - plane.d) <= tolerance);
}

const CELL_SPAN = 1 + 2 * Math.ceil(1 / NORMAL_CELL + 1);

/** The hash key of the cell of a normal (three cell coordinates in one number). */
function cellKey(x: number, y: number, z: number): number {
  const half = (CELL_SPAN - 1) / 2;
  return ((x + half) * CELL_SPAN + (y + half)) * CELL_SPAN + (z + half);
}

/**
 * Visits the keys of the cells a normal (and its opposite) lies in, and per
 * axis the next cell when the normal lies within `border` (radians) of that
 * cell's side; stops when the visit answers true.
 */
function someNearCell(plane: Plane, border: number, visit: (key: number) => boolean): boolean {
  const reach = 0.5 - border / NORMAL_CELL;
  for (const sign of [1, -1]) {
    const axes = [plane.nx, plane.ny, plane.nz].map((v) => {
      const s = (sign * v) / NORMAL_CELL, c = Math.round(s);
      return Math.abs(s - c) > reach ? [c, s > c ? c + 1 : c - 1] : [c];
    });
    for (const x of axes[0]!) for (const y of axes[1]!) for (const z of axes[2]!) if (visit(cellKey(x, y, z))) return true;
  }
  return false;
}

function ownCell(plane: Plane): number {
  return cellKey(Math.round(plane.nx / NORMAL_CELL), Math.round(plane.ny / NORMAL_CELL), Math.round(plane.nz / NORMAL_CELL));
}

/** Clusters looked up by the cell of their normal. */
class ClusterIndex {
  private readonly cells = new Map<number, Cluster[]>();
  readonly clusters: Cluster[] = [];

  add(cluster: Cluster): void {
    this.clusters.push(cluster);
    const key = ownCell(cluster.plane);
    const list = this.cells.get(key);
    if (list) list.push(cluster);
    else this.cells.set(key, [cluster]);
  }

  find(t: OperandTriangle, cos: number): Cluster | undefined {
    const own = planeTolerance(t);
    let found: Cluster | undefined;
    someNearCell(t.plane!, CLUSTER_BORDER, (key) => {
      found = this.cells.get(key)?.find((cluster) => liesIn(t, cluster.plane, cos, Math.max(own, cluster.tolerance)));
      return found !== undefined;
    });
    return found;
  }
}

/** The operand's triangles whose box meets the overlap box, with a normal near one of the other operand's (cells of the other's normals). */
function candidates(triangles: readonly OperandTriangle[], overlap: Box, otherCells: ReadonlySet<number> | undefined): number[] {
  const out: number[] = [];
  triangles.forEach((t, i) => {
    if (!t.plane || !boxesMeet(boxOfCorners(t.corners), overlap, planeTolerance(t))) return;
    if (otherCells && !someNearCell(t.plane, FILTER_BORDER, (key) => otherCells.has(key))) return;
    out.push(i);
  });
  return out;
}

/** The triangles clustered by plane, largest triangles first. */
function clusters(triangles: readonly OperandTriangle[], chosen: number[]): ClusterIndex {
  const index = new ClusterIndex();
  const areas = new Float64Array(triangles.length);
  for (const i of chosen) areas[i] = doubledArea(triangles[i]!);
  chosen.sort((i, j) => areas[j]! - areas[i]! || i - j);
  for (const i of chosen) {
    const t = triangles[i]!;
    const found = index.find(t, CLUSTER_COS);
    if (found) found.triangles.push(i);
    else index.add({ plane: t.plane!, tolerance: planeTolerance(t), triangles: [i] });
  }
  return index;
}

/** The shared planes of two operands, largest first; none when their boxes miss. */
export function sharedPlanes(a: readonly OperandTriangle[], b: readonly OperandTriangle[], boxA: Box, boxB: Box): SharedPlane[] {
  if (!boxesMeet(boxA, boxB)) return [];
  const overlap: Box = {
    lower: [0, 1, 2].map((k) => Math.max(boxA.lower[k]!, boxB.lower[k]!)) as [number, number, number],
    upper: [0, 1, 2].map((k) => Math.min(boxA.upper[k]!, boxB.upper[k]!)) as [number, number, number],
  };
  // Only triangles whose normal comes near one of the other operand's can share its planes: a cheap first cut.
  const cellsOf = (triangles: readonly OperandTriangle[], chosen: readonly number[]) => new Set(chosen.map((i) => ownCell(triangles[i]!.plane!)));
  const nearB = candidates(b, overlap, undefined);
  const chosenA = candidates(a, overlap, cellsOf(b, nearB));
  const chosenB = candidates(b, overlap, cellsOf(a, chosenA));
  const ofA = clusters(a, chosenA), ofB = clusters(b, chosenB);
  // Pairing: each cluster of B joins the first cluster of A in its plane.
  const groups = new Map<Cluster, { cluster: Cluster; b: Cluster[] }>();
  const pairedB = new Set<Cluster>();
  for (const cluster of ofB.clusters) {
    const seed = b[cluster.triangles[0]!]!;
    const partner = ofA.find(seed, CLUSTER_COS);
    if (!partner) continue;
    pairedB.add(cluster);
    const group = groups.get(partner);
    if (group) group.b.push(cluster);
    else groups.set(partner, { cluster: partner, b: [cluster] });
  }
  const ordered = [...groups.values()].map((g) => ({ plane: g.cluster.plane, tolerance: Math.max(g.cluster.tolerance, ...g.b.map((c) => c.tolerance)), a: [...g.cluster.triangles], b: g.b.flatMap((c) => c.triangles) }));
  ordered.sort((x, y) => y.a.length + y.b.length - (x.a.length + x.b.length));
  // Unpaired clusters close to a group's plane join the first such group.
  const join = (index: ClusterIndex, triangles: readonly OperandTriangle[], isPaired: (c: Cluster) => boolean, side: "a" | "b") => {
    for (const cluster of index.clusters) {
      if (isPaired(cluster)) continue;
      const seed = triangles[cluster.triangles[0]!]!;
      const group = ordered.find((g) => liesIn(seed, g.plane, JOIN_COS, 4 * Math.max(g.tolerance, cluster.tolerance)));
      if (group) group[side].push(...cluster.triangles);
    }
  };
  join(ofA, a, (c) => groups.has(c), "a");
  join(ofB, b, (c) => pairedB.has(c), "b");
  return ordered.map(({ plane, a: inA, b: inB }) => ({ plane, a: inA, b: inB }));
}
