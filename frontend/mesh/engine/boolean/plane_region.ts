// The shared-plane region of one plane both operands have faces in, resolved
// in 2-D instead of by cutting triangles against coplanar triangles:
//
// 1. Each operand's triangles on the plane form two facing groups (normal
//    along or against the plane's), projected into the plane's frame (which
//    maps the group's points into -1..1); a triangle the others of its group
//    cover is dropped.
// 2. Each group's outline loops are traced (plane_outline_trace.ts).
// 3. Path booleans of the outlines, groups in the order A front, A back,
//    B front, B back (where two groups of one operand overlap, the earlier
//    owns the overlap), give every group its rest (covered by no group of the
//    other operand) and its wall (covered by a group of the other operand
//    that the operand's clip specification does not drop by facing).
// 4. Rest and wall are tiled (plane_tiling.ts), oriented to the group's
//    facing and sampled from the group's triangles for position, normal, uv
//    and material.
// 5. Rest triangles are clipped against the other operand like any polygon;
//    wall triangles are kept as forced.
//
// Any stage that fails makes the plane fall back to ordinary clipping, with
// the reason as a value the step counts.
import { BoxTree } from "../../../platform/core/box_tree";
import { Vec2 } from "../../../platform/core/vec2";
import { clipOperand, type ClipSpecification } from "./clip_operand";
import { flipped, type Corner, type Fragment, type Plane } from "./fragment";
import { planeOf, type OperandCache, type OperandTriangle } from "./operand";
import { traceOutline, type Triangle2 } from "./plane_outline_trace";
import { regionBoolean, type Region2 } from "./plane_paths";
import { tileRegion } from "./plane_tiling";

export type PlaneFallback = "untraceable-component" | "plane-arrangement" | "plane-rest-tiling" | "plane-wall-tiling";

/** One operand as the region reads it: its triangles on the plane, its clip specification and the other operand's cache. */
export interface RegionSide {
  triangles: readonly OperandTriangle[];
  indices: readonly number[];
  specification: ClipSpecification;
  keepInside: boolean;
  other: OperandCache;
}

export type RegionResult = { ok: true; fragments: Fragment[] } | { ok: false; reason: PlaneFallback };

const SNAP = 1e-6 * Math.sqrt(8);
const COVERED = 0.999;

/** The plane's frame: 2-D coordinates of points on it, within -1..1 for the given points. */
class PlaneFrame {
  private readonly u: [number, number, number];
  private readonly v: [number, number, number];
  private readonly origin: [number, number, number];
  private readonly scale: number;

  constructor(plane: Plane, points: readonly Corner[]) {
    const n = [plane.nx, plane.ny, plane.nz] as const;
    const axis = Math.abs(n[0]) <= Math.abs(n[1]) && Math.abs(n[0]) <= Math.abs(n[2]) ? [1, 0, 0] : Math.abs(n[1]) <= Math.abs(n[2]) ? [0, 1, 0] : [0, 0, 1];
    const ux = axis[1]! * n[2] - axis[2]! * n[1], uy = axis[2]! * n[0] - axis[0]! * n[2], uz = axis[0]! * n[1] - axis[1]! * n[0];
    const length = Math.hypot(ux, uy, uz);
    this.u = [ux / length, uy / length, uz / length];
    // v = n x u, so that u x v = n: counter-clockwise in the frame faces along the normal.
    this.v = [n[1] * this.u[2] - n[2] * this.u[1], n[2] * this.u[0] - n[0] * this.u[2], n[0] * this.u[1] - n[1] * this.u[0]];
    const lower = [Infinity, Infinity, Infinity], upper = [-Infinity, -Infinity, -Infinity];
    for (const c of points)
      [c.x, c.y, c.z].forEach((value, k) => {
        lower[k] = Math.min(lower[k]!, value);
        upper[k] = Math.max(upper[k]!, value);
      });
    this.origin = [0, 1, 2].map((k) => 0.5 * (lower[k]! + upper[k]!)) as [number, number, number];
    this.scale = 1;
    let largest = 0;
    for (const c of points) {
      const p = this.map(c);
      largest = Math.max(largest, Math.abs(p.x), Math.abs(p.y));
    }
    this.scale = largest > 0 ? largest : 1;
  }

  map(c: Corner): Vec2 {
    const dx = c.x - this.origin[0], dy = c.y - this.origin[1], dz = c.z - this.origin[2];
    return new Vec2((dx * this.u[0] + dy * this.u[1] + dz * this.u[2]) / this.scale, (dx * this.v[0] + dy * this.v[1] + dz * this.v[2]) / this.scale);
  }
}

/** A facing group: its source triangles with their corners in the frame, counter-clockwise. */
interface Group {
  side: RegionSide;
  front: boolean;
  sources: OperandTriangle[];
  flat: Triangle2[];
}

function barycentric(t: Triangle2, p: Vec2): [number, number, number] {
  const [a, b, c] = t;
  const d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  const l1 = ((p.x - a.x) * (c.y - a.y) - (p.y - a.y) * (c.x - a.x)) / d;
  const l2 = ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / d;
  return [1 - l1 - l2, l1, l2];
}

/** A box tree over the triangles' frame boxes (z = 0). */
function treeOf(flat: readonly Triangle2[]): BoxTree<number> {
  const boxes = new Float64Array(6 * flat.length);
  flat.forEach((t, i) => boxes.set([Math.min(t[0].x, t[1].x, t[2].x), Math.min(t[0].y, t[1].y, t[2].y), 0, Math.max(t[0].x, t[1].x, t[2].x), Math.max(t[0].y, t[1].y, t[2].y), 0], 6 * i));
  return BoxTree.overBoxes(boxes, { leafItems: 4 });
}

function near(tree: BoxTree<number>, p: Vec2, margin: number): number[] {
  return tree.query(p.x - margin, p.y - margin, -1, p.x + margin, p.y + margin, 1);
}

/** The group without the triangles the others cover (centroid and the points 0.999 of the way to edge middles and corners). */
function uncovered(group: Group): Group {
  const tree = treeOf(group.flat);
  const dropped = new Set<number>();
  group.flat.forEach((t, i) => {
    const centre = new Vec2((t[0].x + t[1].x + t[2].x) / 3, (t[0].y + t[1].y + t[2].y) / 3);
    const targets = [t[0], t[1], t[2], t[0].lerp(t[1], 0.5), t[1].lerp(t[2], 0.5), t[2].lerp(t[0], 0.5)];
    const probes = [centre, ...targets.map((q) => centre.lerp(q, COVERED))];
    const covered = probes.every((p) => near(tree, p, 0).some((j) => j !== i && !dropped.has(j) && Math.min(...barycentric(group.flat[j]!, p)) >= -1e-12));
    if (covered) dropped.add(i);
  });
  if (dropped.size === 0) return group;
  const keep = (_: unknown, i: number) => !dropped.has(i);
  return { ...group, sources: group.sources.filter(keep), flat: group.flat.filter(keep) };
}

function groupsOf(side: RegionSide, plane: Plane, frame: PlaneFrame): [Group, Group] {
  const front: Group = { side, front: true, sources: [], flat: [] }, back: Group = { side, front: false, sources: [], flat: [] };
  for (const index of side.indices) {
    const t = side.triangles[index]!;
    const p = t.plane!;
    const group = p.nx * plane.nx + p.ny * plane.ny + p.nz * plane.nz > 0 ? front : back;
    const [a, b, c] = t.corners.map((corner) => frame.map(corner)) as [Vec2, Vec2, Vec2];
    group.sources.push(t);
    group.flat.push(group.front ? [a, b, c] : [a, c, b]);
  }
  return [uncovered(front), uncovered(back)];
}

function mixCorner(corners: readonly Corner[], weights: readonly number[]): Corner {
  const sum = (f: (c: Corner) => number) => corners.reduce((s, c, i) => s + weights[i]! * f(c), 0);
  let heaviest = 0;
  for (let i = 1; i < weights.length; i++) if (weights[i]! > weights[heaviest]!) heaviest = i;
  let normal: Corner["normal"];
  if (corners.every((c) => c.normal)) {
    const n = [0, 1, 2].map((k) => sum((c) => c.normal![k]!));
    const length = Math.hypot(n[0]!, n[1]!, n[2]!);
    normal = length > 0 ? [n[0]! / length, n[1]! / length, n[2]! / length] : corners[heaviest]!.normal;
  }
  const uv: Corner["uv"] = corners.every((c) => c.uv) ? [sum((c) => c.uv![0]), sum((c) => c.uv![1])] : undefined;
  return { x: sum((c) => c.x), y: sum((c) => c.y), z: sum((c) => c.z), normal, uv, material: corners[heaviest]!.material };
}

/** The nearest point of segment a-b to p, as the parameter along it. */
function nearestOnEdge(a: Vec2, b: Vec2, p: Vec2): number {
  const d = b.sub(a), length2 = d.lengthSquared();
  return length2 > 0 ? Math.min(1, Math.max(0, p.sub(a).dot(d) / length2)) : 0;
}

/** The corner of a frame point from the group's triangles: a source vertex it snaps to, else the best containing triangle, else the nearest edge. */
class AttributeSampler {
  private readonly tree: BoxTree<number>;

  constructor(private readonly group: Group) {
    this.tree = treeOf(group.flat);
  }

  /** The source corners of flat triangle i in the order of its frame corners. */
  private corners(i: number): Corner[] {
    const c = this.group.sources[i]!.corners;
    return this.group.front ? [c[0], c[1], c[2]] : [c[0], c[2], c[1]];
  }

  corner(p: Vec2): Corner {
    const candidates = near(this.tree, p, SNAP);
    let best = -1, bestScore = -Infinity, bestWeights: number[] = [];
    for (const i of candidates) {
      const flat = this.group.flat[i]!;
      for (let k = 0; k < 3; k++) if (flat[k]!.distance(p) <= SNAP) return this.corners(i)[k]!;
      const weights = barycentric(flat, p);
      const score = Math.min(...weights);
      if (score > bestScore) [best, bestScore, bestWeights] = [i, score, weights];
    }
    if (best >= 0 && bestScore >= -1e-12) return mixCorner(this.corners(best), bestWeights);
    // Outside every source triangle: the nearest point on the nearest edge, searched in widening boxes.
    for (let margin = Math.max(SNAP, 1e-4); ; margin *= 4) {
      const found = near(this.tree, p, margin);
      if (found.length === 0 && margin < 8) continue;
      let nearest = Infinity, weights: number[] = [], owner = -1;
      for (const i of found) {
        const flat = this.group.flat[i]!;
        for (let k = 0; k < 3; k++) {
          const s = nearestOnEdge(flat[k]!, flat[(k + 1) % 3]!, p);
          const distance = flat[k]!.lerp(flat[(k + 1) % 3]!, s).distance(p);
          if (distance < nearest) {
            nearest = distance;
            owner = i;
            weights = [0, 0, 0];
            weights[k] = 1 - s;
            weights[(k + 1) % 3] = s;
          }
        }
      }
      if (owner >= 0) return mixCorner(this.corners(owner), weights);
      const first = this.group.sources[0]!.corners[0];
      return { ...first, normal: undefined, uv: undefined };
    }
  }
}

/** The group's tiles as triangles of corners facing the group's way. */
function lifted(tiles: readonly Triangle2[], group: Group): [Corner, Corner, Corner][] {
  const sampler = new AttributeSampler(group);
  return tiles.map((t) => {
    const [a, b, c] = t.map((p) => sampler.corner(p)) as [Corner, Corner, Corner];
    return group.front ? [a, b, c] : [a, c, b];
  });
}

const unionOf = (regions: readonly Region2[]): Region2 | undefined =>
  regions.reduce<Region2 | undefined>((sum, r) => (sum === undefined ? undefined : regionBoolean(sum, r, "union")), []);

/** The fragments of one shared plane, or the reason it falls back to ordinary clipping. */
export function sharedPlaneRegion(plane: Plane, a: RegionSide, b: RegionSide, refuse?: PlaneFallback): RegionResult {
  if (refuse) return { ok: false, reason: refuse };
  const frame = new PlaneFrame(plane, [...a.indices.map((i) => a.triangles[i]!), ...b.indices.map((i) => b.triangles[i]!)].flatMap((t) => t.corners));
  const groups = [...groupsOf(a, plane, frame), ...groupsOf(b, plane, frame)];
  const outlines: Region2[] = [];
  for (const group of groups) {
    const traced = traceOutline(group.flat);
    if (!traced.ok) return { ok: false, reason: "untraceable-component" };
    outlines.push(traced.loops);
  }
  // The back group of an operand loses what its front group already holds.
  const ownBack = [regionBoolean(outlines[1]!, outlines[0]!, "difference"), regionBoolean(outlines[3]!, outlines[2]!, "difference")];
  if (ownBack.some((r) => r === undefined)) return { ok: false, reason: "plane-arrangement" };
  const owned = [outlines[0]!, ownBack[0]!, outlines[2]!, ownBack[1]!];
  const fragments: Fragment[] = [];
  for (let g = 0; g < 4; g++) {
    const group = groups[g]!;
    if (group.flat.length === 0) continue;
    const others = g < 2 ? [2, 3] : [0, 1];
    const spec = group.side.specification;
    const walled = others.filter((h) => (groups[h]!.front === group.front ? !spec.dropSameFacing : !spec.dropOppositeFacing));
    const covering = unionOf(others.map((h) => owned[h]!));
    const wallCover = unionOf(walled.map((h) => owned[h]!));
    const rest = covering && regionBoolean(owned[g]!, covering, "difference");
    const wall = wallCover && regionBoolean(owned[g]!, wallCover, "intersection");
    if (!rest || !wall) return { ok: false, reason: "plane-arrangement" };
    const restTiles = tileRegion(rest);
    if (!restTiles) return { ok: false, reason: "plane-rest-tiling" };
    const wallTiles = tileRegion(wall);
    if (!wallTiles) return { ok: false, reason: "plane-wall-tiling" };
    const restTriangles: OperandTriangle[] = lifted(restTiles, group).map((corners) => ({ corners, plane: planeOf(corners[0], corners[1], corners[2]) }));
    fragments.push(...clipOperand(restTriangles, group.side.other, group.side.keepInside, spec));
    for (const corners of lifted(wallTiles, group)) fragments.push({ corners: spec.flip ? flipped(corners) : corners, forced: true });
  }
  return { ok: true, fragments };
}
