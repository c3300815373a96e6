// Shells: triangles joined through shared edges and through covering open
// half-edges, each with its signed volume, a thin flag and its depth (how
// many other shells it lies inside).
import { InsideTest } from "./inside_test";
import { matchOpenEdges } from "./open_edges";
import { volumeAndArea } from "./analysis";
import type { WeldedMesh } from "./welded_mesh";

export interface Shell {
  triangles: number[];
  volume: number;
  area: number;
  thin: boolean;
  depth: number;
}

/** Thin: |2 x volume / area| <= t, or |volume| <= area^1.5 x factor. */
export function isThin(volume: number, area: number, tolerance: number, factor = 1e-6): boolean {
  return Math.abs((2 * volume) / area) <= tolerance || Math.abs(volume) <= area ** 1.5 * factor;
}

function find(parent: Int32Array, i: number): number {
  while (parent[i] !== i) {
    parent[i] = parent[parent[i]!]!;
    i = parent[i]!;
  }
  return i;
}

export function shells(mesh: WeldedMesh): Shell[] {
  const slots = mesh.triangleSlots;
  const parent = new Int32Array(slots);
  for (let t = 0; t < slots; t++) parent[t] = t;
  const join = (a: number, b: number) => {
    const ra = find(parent, a), rb = find(parent, b);
    if (ra !== rb) parent[Math.max(ra, rb)] = Math.min(ra, rb);
  };
  const edges = mesh.edgeMap();
  for (let e = 0; e < edges.size; e++) for (let i = 1; i < edges.count(e); i++) join(edges.triangle(e, 0), edges.triangle(e, i));
  const matches = matchOpenEdges(mesh);
  matches.open.forEach((e, i) => {
    for (const c of matches.coverage[i]!) join(e.triangle, c.triangle);
  });
  const byRoot = new Map<number, number[]>();
  for (let t = 0; t < slots; t++) {
    if (!mesh.isLive(t) || mesh.isCollapsed(t)) continue;
    const root = find(parent, t);
    const list = byRoot.get(root);
    if (list) list.push(t);
    else byRoot.set(root, [t]);
  }
  const found: Shell[] = [...byRoot.values()].map((triangles) => {
    const { volume, area } = volumeAndArea(mesh, triangles);
    return { triangles, volume, area, thin: isThin(volume, area, mesh.tolerance), depth: 0 };
  });
  if (found.length < 2) return found;
  const boxes = found.map((shell) => {
    const lower = [Infinity, Infinity, Infinity], upper = [-Infinity, -Infinity, -Infinity];
    const p = new Array<number>(9);
    for (const t of shell.triangles) {
      mesh.cornerCoordinates(t, p);
      for (let k = 0; k < 9; k++) {
        lower[k % 3] = Math.min(lower[k % 3]!, p[k]!);
        upper[k % 3] = Math.max(upper[k % 3]!, p[k]!);
      }
    }
    return { lower, upper };
  });
  const largestCentroid = found.map((shell) => {
    let best = -1, bestArea = -1;
    for (const t of shell.triangles) {
      const area = volumeAndArea(mesh, [t]).area;
      if (area > bestArea) [best, bestArea] = [t, area];
    }
    const p = mesh.cornerCoordinates(best);
    return [(p[0]! + p[3]! + p[6]!) / 3, (p[1]! + p[4]! + p[7]!) / 3, (p[2]! + p[5]! + p[8]!) / 3];
  });
  found.forEach((outer, i) => {
    const box = boxes[i]!;
    const margin = 1e-9 * Math.hypot(box.upper[0]! - box.lower[0]!, box.upper[1]! - box.lower[1]!, box.upper[2]! - box.lower[2]!);
    let test: InsideTest | undefined;
    found.forEach((inner, j) => {
      if (i === j || !(Math.abs(inner.volume) < Math.abs(outer.volume))) return;
      const b = boxes[j]!;
      for (let a = 0; a < 3; a++) if (b.lower[a]! < box.lower[a]! - margin || b.upper[a]! > box.upper[a]! + margin) return;
      test ??= new InsideTest(outer.triangles.map((t) => mesh.cornerCoordinates(t)));
      const c = largestCentroid[j]!;
      if (test.contains(c[0]!, c[1]!, c[2]!)) inner.depth++;
    });
  });
  return found;
}

/** A shell's volume sign disagrees with its depth: positive volume belongs at even depth, negative at odd. */
export function isMisoriented(shell: Shell): boolean {
  return shell.depth % 2 === 0 ? shell.volume < 0 : shell.volume > 0;
}
