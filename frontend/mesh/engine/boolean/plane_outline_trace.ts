// The outline loops of one facing group of a shared plane, from its 2-D
// triangles (counter-clockwise): corners welded, collapsed and sliver
// triangles dropped, T-junctions split (a welded point inside a triangle's
// edge cuts that edge), and the directed edges that no neighbour cancels
// followed into closed loops with the group on their left. An open stretch
// of three or more points means the group has no outline to trust.
import { BoxTree } from "../../../platform/core/box_tree";
import { Vec2 } from "../../../platform/core/vec2";
import { WeldGrid } from "../weld_grid";

export type Triangle2 = readonly [Vec2, Vec2, Vec2];

export type TraceResult = { ok: true; loops: Vec2[][] } | { ok: false };

const CLEAN = 1e-7;

function cross(o: Vec2, a: Vec2, b: Vec2): number {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

/** Welded point ids of the triangles (collapsed and sliver triangles dropped) and the welded points. */
function welded(triangles: readonly Triangle2[], tolerance: number): { points: Vec2[]; faces: [number, number, number][] } {
  const coordinates = new Float64Array(9 * triangles.length);
  const grid = new WeldGrid(tolerance, coordinates, 3 * triangles.length);
  const points: Vec2[] = [];
  const id = (p: Vec2) => {
    const found = grid.find(p.x, p.y, 0);
    if (found >= 0) return found;
    const v = points.length;
    coordinates[3 * v] = p.x;
    coordinates[3 * v + 1] = p.y;
    points.push(p);
    grid.insert(v, p.x, p.y, 0);
    return v;
  };
  const faces: [number, number, number][] = [];
  for (const t of triangles) {
    const [i, j, k] = t.map(id) as [number, number, number];
    if (i === j || j === k || k === i) continue;
    const [a, b, c] = [points[i]!, points[j]!, points[k]!];
    const longest = Math.max(a.distanceSquared(b), b.distanceSquared(c), c.distanceSquared(a));
    if (Math.abs(cross(a, b, c)) < 1e-12 * longest) continue;
    faces.push([i, j, k]);
  }
  return { points, faces };
}

/** The edge p -> q with the welded points that lie inside it (within the tolerance) in order along it. */
function splitEdge(points: readonly Vec2[], tree: BoxTree<number>, p: number, q: number, tolerance: number): number[] {
  const a = points[p]!, b = points[q]!;
  const found = tree.query(Math.min(a.x, b.x) - tolerance, Math.min(a.y, b.y) - tolerance, -1, Math.max(a.x, b.x) + tolerance, Math.max(a.y, b.y) + tolerance, 1);
  const d = b.sub(a), length2 = d.lengthSquared();
  const inside: { v: number; t: number }[] = [];
  for (const v of found) {
    if (v === p || v === q) continue;
    const r = points[v]!.sub(a);
    const t = r.dot(d) / length2;
    if (t <= 0 || t >= 1) continue;
    if (Math.abs(r.cross(d)) / Math.sqrt(length2) <= tolerance) inside.push({ v, t });
  }
  inside.sort((x, y) => x.t - y.t);
  return [p, ...inside.map((s) => s.v), q];
}

/** Points within 1e-7 of their neighbour or of the line through their neighbours taken out, pass by pass until none is. */
function cleanedLoop(loop: Vec2[]): Vec2[] {
  let points = loop;
  for (let changed = true; changed && points.length >= 3; ) {
    changed = false;
    const kept: Vec2[] = [];
    for (let i = 0; i < points.length; i++) {
      const prev = kept.length > 0 ? kept[kept.length - 1]! : points[points.length - 1]!, p = points[i]!, next = points[(i + 1) % points.length]!;
      const base = prev.distance(next);
      const offLine = base > 0 ? Math.abs(cross(prev, next, p)) / base : prev.distance(p);
      if (p.distance(prev) <= CLEAN || offLine <= CLEAN) changed = true;
      else kept.push(p);
    }
    points = kept;
  }
  return points.length >= 3 ? points : [];
}

/** The outline loops of a group's counter-clockwise triangles (frame coordinates, within -1..1). */
export function traceOutline(triangles: readonly Triangle2[]): TraceResult {
  if (triangles.length === 0) return { ok: true, loops: [] };
  let lx = Infinity, ly = Infinity, hx = -Infinity, hy = -Infinity;
  for (const t of triangles)
    for (const p of t) {
      lx = Math.min(lx, p.x);
      ly = Math.min(ly, p.y);
      hx = Math.max(hx, p.x);
      hy = Math.max(hy, p.y);
    }
  const tolerance = Math.max(1e-9, 1e-6 * Math.hypot(hx - lx, hy - ly));
  const { points, faces } = welded(triangles, tolerance);
  const boxes = new Float64Array(6 * points.length);
  points.forEach((p, i) => boxes.set([p.x, p.y, 0, p.x, p.y, 0], 6 * i));
  const tree = BoxTree.overBoxes(boxes, { leafItems: 8 });
  // Directed edges counted; an edge met the other way round cancels one.
  const count = new Map<number, number>();
  const key = (i: number, j: number) => i * points.length + j;
  for (const face of faces)
    for (let e = 0; e < 3; e++) {
      const chain = splitEdge(points, tree, face[e]!, face[(e + 1) % 3]!, tolerance);
      for (let s = 0; s + 1 < chain.length; s++) {
        const i = chain[s]!, j = chain[s + 1]!;
        const back = count.get(key(j, i)) ?? 0;
        if (back > 0) count.set(key(j, i), back - 1);
        else count.set(key(i, j), (count.get(key(i, j)) ?? 0) + 1);
      }
    }
  const outgoing = new Map<number, number[]>();
  for (const [k, n] of count) {
    const i = Math.floor(k / points.length), j = k % points.length;
    for (let m = 0; m < n; m++) {
      const list = outgoing.get(i);
      if (list) list.push(j);
      else outgoing.set(i, [j]);
    }
  }
  const loops: Vec2[][] = [];
  for (const start of [...outgoing.keys()].sort((x, y) => x - y)) {
    while ((outgoing.get(start)?.length ?? 0) > 0) {
      const chain = [start];
      let previous = start, current = outgoing.get(start)!.pop()!;
      while (current !== start) {
        chain.push(current);
        const next = outgoing.get(current);
        if (!next || next.length === 0) break;
        // At a point the outline passes more than once, the edge clockwise-nearest to the way back keeps the loop simple.
        const back = points[previous]!.sub(points[current]!);
        const turn = (j: number) => {
          const out = points[j]!.sub(points[current]!);
          const angle = Math.atan2(back.cross(out), back.dot(out));
          return angle <= 0 ? -angle : 2 * Math.PI - angle;
        };
        let best = 0;
        for (let m = 1; m < next.length; m++) if (turn(next[m]!) < turn(next[best]!)) best = m;
        previous = current;
        current = next.splice(best, 1)[0]!;
      }
      if (current !== start) {
        if (chain.length >= 3) return { ok: false };
        continue;
      }
      const loop = cleanedLoop(chain.map((v) => points[v]!));
      if (loop.length >= 3) loops.push(loop);
    }
  }
  return { ok: true, loops };
}
