// The repairs of a welded mesh under the repair tolerance r = 2 t: checked
// merges, degenerate triangles, duplicates, seams, orientation, touching
// components and non-manifold edges, hole filling and small fragments.
import { Vec3 } from "../../platform/core/vec3";
import { components, degenerateTriangles, duplicateTriangles, runSameWay, selfIntersectionPairs, volumeAndArea } from "./analysis";
import { edgeKey } from "./edge_map";
import { freeSpot, LoopFiller } from "./loop_fill";
import { findOpenHalfEdges, matchOpenEdges, uncoveredStretches } from "./open_edges";
import { isMisoriented, isThin, shells } from "./shells";
import { sq, type WeldedMesh } from "./welded_mesh";

const SEAM_PASSES = 8;

export interface HoleFillerCounters {
  degenerateFixed: number;
  seamEdits: number;
  loopsFilled: number;
  nonManifoldRemoved: number;
  thinShellsRemoved: number;
}

function faceNormal(p: readonly number[]): Vec3 {
  return new Vec3(p[3]! - p[0]!, p[4]! - p[1]!, p[5]! - p[2]!).cross(new Vec3(p[6]! - p[0]!, p[7]! - p[1]!, p[8]! - p[2]!));
}

export class MeshRepair {
  /** The repair tolerance, twice the weld tolerance. */
  readonly r: number;

  constructor(readonly mesh: WeldedMesh) {
    this.r = 2 * mesh.tolerance;
  }

  /** Merges c into b unless that is refused (same or dead vertex, or a triangle of c turning against its normal). */
  checkedMerge(c: number, b: number): boolean {
    const mesh = this.mesh;
    if (b === c || mesh.dead[b] || mesh.dead[c]) return false;
    const target = mesh.point(b);
    for (const t of mesh.trianglesOf(c)) {
      const w = mesh.weldedTriple(t);
      if (w.includes(b)) continue;
      const before = mesh.cornerCoordinates(t);
      const after = before.slice();
      for (let k = 0; k < 3; k++) if (w[k] === c) after.splice(3 * k, 3, target.x, target.y, target.z);
      if (faceNormal(before).dot(faceNormal(after)) < 0) return false;
    }
    mesh.merge(c, b);
    return true;
  }

  /** Removes collapsed triangles, merges the short edge of small ones and splits the neighbours of slivers; answers the number handled. */
  repairDegenerate(): number {
    const mesh = this.mesh;
    let handled = 0;
    for (const t of degenerateTriangles(mesh)) {
      if (!mesh.isLive(t)) continue;
      if (mesh.isCollapsed(t)) {
        mesh.removeTriangle(t);
        handled++;
        continue;
      }
      const w = mesh.weldedTriple(t);
      const p = w.map((v) => mesh.point(v));
      const lengths = [0, 1, 2].map((k) => {
        const a = p[k]!, b = p[(k + 1) % 3]!;
        return sq(b.x - a.x, b.y - a.y, b.z - a.z);
      });
      const shortest = lengths.indexOf(Math.min(...lengths));
      const longest = lengths.indexOf(Math.max(...lengths));
      if (lengths[shortest]! <= this.r * this.r) {
        const a = w[shortest]!, b = w[(shortest + 1) % 3]!;
        const [keep, drop] = mesh.triangleCountOf(b) > mesh.triangleCountOf(a) ? [b, a] : [a, b];
        if (this.checkedMerge(drop, keep)) handled++;
        continue;
      }
      handled++;
      const a = w[longest]!, b = w[(longest + 1) % 3]!, opposite = w[(longest + 2) % 3]!;
      mesh.removeTriangle(t);
      for (const u of mesh.trianglesShared(a, b)) mesh.splitTriangleEdge(u, a, b, [opposite]);
    }
    return handled;
  }

  /** On every edge of more than two triangles, removes triangles whose welded corner set repeats an earlier one's. */
  removeDuplicatesOnNonManifoldEdges(): { edges: number; removed: number } {
    const mesh = this.mesh;
    const map = mesh.edgeMap();
    let edges = 0, removed = 0;
    for (let e = 0; e < map.size; e++) {
      const live = [...map.list(e)].filter((t) => mesh.isLive(t));
      if (live.length <= 2) continue;
      edges++;
      const seen = new Set<string>();
      for (const t of live) {
        const key = mesh.weldedTriple(t).sort((a, b) => a - b).join(",");
        if (seen.has(key)) {
          mesh.removeTriangle(t);
          removed++;
        } else seen.add(key);
      }
    }
    return { edges, removed };
  }

  removeDuplicates(): number {
    const found = duplicateTriangles(this.mesh);
    for (const t of found) this.mesh.removeTriangle(t);
    return found.length;
  }

  /** One seam welding pass; answers the number of splits and merges. */
  private weldSeamsOnce(): number {
    const mesh = this.mesh;
    const r = this.r;
    const matches = matchOpenEdges(mesh);
    let edits = 0;
    matches.open.forEach((e, i) => {
      if (!(e.length > r) || mesh.dead[e.from] || mesh.dead[e.to]) return;
      const near: [number, number][] = [];
      const inner: number[] = [];
      for (const o of matches.coverage[i]!) {
        for (const [v, offset] of [
          [o.from, o.fromOffset],
          [o.to, o.toOffset],
        ] as const) {
          if (v === e.from || v === e.to || mesh.dead[v]) continue;
          const end = offset <= r ? e.from : e.length - offset <= r ? e.to : -1;
          if (end < 0) {
            if (!inner.includes(v)) inner.push(v);
            continue;
          }
          const p = mesh.point(v), q = mesh.point(end);
          if (sq(p.x - q.x, p.y - q.y, p.z - q.z) <= r * r && !near.some(([x]) => x === v)) near.push([v, end]);
        }
      }
      if (inner.length > 0) for (const t of mesh.trianglesShared(e.from, e.to)) edits += mesh.splitTriangleEdge(t, e.from, e.to, inner) > 0 ? 1 : 0;
      for (const [v, end] of near) if (this.checkedMerge(v, end)) edits++;
    });
    return edits;
  }

  /** Seam welding, repeated until a pass changes nothing (at most eight passes). */
  weldSeams(): number {
    let total = 0;
    for (let pass = 0; pass < SEAM_PASSES; pass++) {
      const edits = this.weldSeamsOnce();
      total += edits;
      if (edits === 0) break;
    }
    return total;
  }

  /** Flood fill through edges of exactly two triangles, flipping each neighbour that runs the shared edge the same way. */
  propagateOrientation(): number {
    const mesh = this.mesh;
    const map = mesh.edgeMap();
    const visited = new Uint8Array(mesh.triangleSlots);
    let flipped = 0;
    for (let seed = 0; seed < mesh.triangleSlots; seed++) {
      if (visited[seed] || !mesh.isLive(seed) || mesh.isCollapsed(seed)) continue;
      visited[seed] = 1;
      const stack = [seed];
      while (stack.length > 0) {
        const t = stack.pop()!;
        for (let k = 0; k < 3; k++) {
          const edge = map.edgeOf(t, k);
          if (map.count(edge) !== 2) continue;
          const u = map.triangle(edge, 0) === t ? map.triangle(edge, 1) : map.triangle(edge, 0);
          if (visited[u]) continue;
          if (runSameWay(mesh, t, u)) {
            mesh.flipTriangle(u);
            flipped++;
          }
          visited[u] = 1;
          stack.push(u);
        }
      }
    }
    return flipped;
  }

  /** Flips every shell that is not thin and whose volume sign disagrees with its depth. */
  orientShells(): number {
    let flipped = 0;
    for (const shell of shells(this.mesh)) {
      if (shell.thin || !isMisoriented(shell)) continue;
      for (const t of shell.triangles) this.mesh.flipTriangle(t);
      flipped++;
    }
    return flipped;
  }

  /** Moves split vertex w away from its fan's centre to a free spot. */
  nudge(w: number): void {
    const mesh = this.mesh;
    const p = mesh.point(w);
    let direction = new Vec3(0, 0, 0);
    for (const t of mesh.trianglesOf(w)) {
      for (let k = 0; k < 3; k++) {
        const v = mesh.weldedCorner(t, k);
        if (v === w) continue;
        const d = mesh.point(v).sub(p);
        const length = d.length();
        if (length > 0) direction = direction.add(d.scale(1 / length));
      }
    }
    const length = direction.length();
    if (!(length > 0)) return;
    const q = freeSpot(mesh, p, direction.scale(1 / length), w);
    mesh.moveWelded(w, q.x, q.y, q.z);
  }

  /** Components joined through edges of exactly two triangles, largest first. */
  private manifoldComponents(): number[][] {
    const mesh = this.mesh;
    const map = mesh.edgeMap();
    const visited = new Uint8Array(mesh.triangleSlots);
    const found: number[][] = [];
    for (let seed = 0; seed < mesh.triangleSlots; seed++) {
      if (visited[seed] || !mesh.isLive(seed) || mesh.isCollapsed(seed)) continue;
      visited[seed] = 1;
      const component = [seed];
      for (let i = 0; i < component.length; i++) {
        const t = component[i]!;
        for (let k = 0; k < 3; k++) {
          const edge = map.edgeOf(t, k);
          if (map.count(edge) !== 2) continue;
          for (const u of map.list(edge)) {
            if (visited[u]) continue;
            visited[u] = 1;
            component.push(u);
          }
        }
      }
      found.push(component);
    }
    return found.map((c, i) => ({ c, i })).sort((a, b) => b.c.length - a.c.length || a.i - b.i).map(({ c }) => c);
  }

  /** Splits the vertices that components share, for every component but the largest. */
  separateTouchingComponents(): number {
    const mesh = this.mesh;
    const parts = this.manifoldComponents();
    let splits = 0;
    for (let i = 1; i < parts.length; i++) {
      const own = new Set(parts[i]);
      const vertices = new Set<number>();
      for (const t of own) for (let k = 0; k < 3; k++) vertices.add(mesh.weldedCorner(t, k));
      for (const v of vertices) {
        const mine = mesh.trianglesOf(v).filter((t) => own.has(t));
        if (mine.length === 0 || mine.length === mesh.triangleCountOf(v)) continue;
        this.nudge(mesh.splitVertex(v, mine));
        splits++;
      }
    }
    return splits;
  }

  /** The triangles of v reachable from the seeds through shared edges at v, never across the edge (v, other). */
  private fanFrom(v: number, other: number, seeds: readonly number[], blocked: ReadonlySet<number>): number[] {
    const mesh = this.mesh;
    const reached = new Set(seeds);
    const queue = [...seeds];
    for (let i = 0; i < queue.length; i++) {
      const t = queue[i]!;
      for (const x of mesh.weldedTriple(t)) {
        if (x === v || x === other) continue;
        for (const u of mesh.trianglesShared(v, x)) {
          if (reached.has(u) || blocked.has(u)) continue;
          reached.add(u);
          queue.push(u);
        }
      }
    }
    return [...reached];
  }

  /** Pairs the triangles round every edge of 4, 6, ... triangles by angle and splits every pair after the first off. */
  separateNonManifoldEdges(): number {
    const mesh = this.mesh;
    const map = mesh.edgeMap();
    let splits = 0;
    map.keys.forEach((key, e) => {
      const live = [...map.list(e)].filter((t) => mesh.isLive(t) && !mesh.isCollapsed(t));
      if (live.length < 4 || live.length % 2 !== 0) return;
      const a = Math.floor(key / 134217728), b = key % 134217728;
      const pa = mesh.point(a), pb = mesh.point(b);
      const axis = pb.sub(pa);
      const axisLength = axis.length();
      if (!(axisLength > 0)) return;
      const d = axis.scale(1 / axisLength);
      const third = (t: number) => mesh.weldedTriple(t).find((w) => w !== a && w !== b)!;
      const radial = (t: number) => {
        const q = mesh.point(third(t)).sub(pa);
        return q.sub(d.scale(q.dot(d)));
      };
      const x = radial(live[0]!);
      if (!(x.length() > 0)) return;
      const xAxis = x.normalize();
      const yAxis = d.cross(xAxis);
      const angle = (t: number) => {
        const q = radial(t);
        const value = Math.atan2(q.dot(yAxis), q.dot(xAxis));
        return value < 0 ? value + 2 * Math.PI : value;
      };
      const ordered = [...live].sort((s, t) => angle(s) - angle(t));
      const forward = (t: number) => {
        const w = mesh.weldedTriple(t);
        const k = w.indexOf(a);
        return w[(k + 1) % 3] === b;
      };
      const paired = new Set<number>();
      const pairs: [number, number][] = [];
      ordered.forEach((t, i) => {
        if (!forward(t) || paired.has(t)) return;
        for (let j = 1; j < ordered.length; j++) {
          const u = ordered[(i + j) % ordered.length]!;
          if (paired.has(u) || forward(u)) continue;
          paired.add(t).add(u);
          pairs.push([t, u]);
          break;
        }
      });
      if (paired.size !== live.length) return;
      const onEdge = new Set(live);
      for (const pair of pairs.slice(1)) {
        const blocked = new Set([...onEdge].filter((t) => !pair.includes(t)));
        for (const [v, other] of [
          [a, b],
          [b, a],
        ] as const) {
          const group = this.fanFrom(v, other, pair, blocked);
          this.nudge(mesh.splitVertex(v, group));
          splits++;
        }
      }
    });
    return splits;
  }

  /** Loops of open half-edges, each continuing with an open half-edge leaving its end; cut where a vertex repeats. */
  openLoops(): number[][] {
    const mesh = this.mesh;
    const { halfEdges, open } = findOpenHalfEdges(mesh);
    const leaving = new Map<number, number[]>();
    for (const i of open) {
      const list = leaving.get(halfEdges.from[i]!);
      if (list) list.push(i);
      else leaving.set(halfEdges.from[i]!, [i]);
    }
    const used = new Set<number>();
    const loops: number[][] = [];
    for (const start of open) {
      if (used.has(start)) continue;
      const walk: number[] = [];
      let current: number | undefined = start;
      while (current !== undefined && !used.has(current)) {
        used.add(current);
        const to: number = halfEdges.to[current]!;
        walk.push(halfEdges.from[current]!);
        if (to === halfEdges.from[start]!) break;
        current = leaving.get(to)?.find((j) => !used.has(j));
      }
      const position = new Map<number, number>();
      let stack: number[] = [];
      for (const v of walk) {
        const p = position.get(v);
        if (p !== undefined) {
          const loop = stack.slice(p);
          if (loop.length >= 3) loops.push(loop);
          for (let i = p; i < stack.length; i++) position.delete(stack[i]!);
          stack = stack.slice(0, p);
        }
        position.set(v, stack.length);
        stack.push(v);
      }
      if (stack.length >= 3) loops.push(stack);
    }
    return loops;
  }

  /** The full hole filler. */
  fillHoles(): HoleFillerCounters {
    const mesh = this.mesh;
    const counters: HoleFillerCounters = { degenerateFixed: 0, seamEdits: 0, loopsFilled: 0, nonManifoldRemoved: 0, thinShellsRemoved: 0 };
    counters.degenerateFixed += this.repairDegenerate();
    counters.seamEdits += this.weldSeams();
    this.propagateOrientation();
    counters.degenerateFixed += this.repairDegenerate();
    counters.nonManifoldRemoved += this.removeDuplicatesOnNonManifoldEdges().removed;
    this.separateTouchingComponents();
    this.separateNonManifoldEdges();
    const stretches = uncoveredStretches(matchOpenEdges(mesh));
    if (stretches.length > 0) {
      const keys = new Set(stretches.map((s) => edgeKey(s.from, s.to)));
      const filler = new LoopFiller(mesh);
      for (const loop of this.openLoops()) {
        if (!loop.some((v, j) => keys.has(edgeKey(v, loop[(j + 1) % loop.length]!)))) continue;
        if (filler.fill(loop)) counters.loopsFilled++;
      }
    }
    const parts = components(mesh);
    if (parts.length > 1) {
      for (const part of parts) {
        const { area } = volumeAndArea(mesh, part);
        const volume = this.volumeFrom(part);
        if (isThin(volume, area, mesh.tolerance, 1e-6)) {
          for (const t of part) mesh.removeTriangle(t);
          counters.thinShellsRemoved++;
        }
      }
    }
    counters.nonManifoldRemoved += this.removeDuplicatesOnNonManifoldEdges().removed;
    this.splitFans();
    this.propagateOrientation();
    this.orientShells();
    return counters;
  }

  /** Signed volume of triangles relative to the first vertex of the first. */
  private volumeFrom(triangles: readonly number[]): number {
    const mesh = this.mesh;
    if (triangles.length === 0) return 0;
    const o = mesh.cornerCoordinates(triangles[0]!);
    let volume = 0;
    for (const t of triangles) {
      const p = mesh.cornerCoordinates(t);
      const a = new Vec3(p[0]! - o[0]!, p[1]! - o[1]!, p[2]! - o[2]!);
      const b = new Vec3(p[3]! - o[0]!, p[4]! - o[1]!, p[5]! - o[2]!);
      const c = new Vec3(p[6]! - o[0]!, p[7]! - o[1]!, p[8]! - o[2]!);
      volume += a.dot(b.cross(c)) / 6;
    }
    return volume;
  }

  /** Splits every vertex whose triangles form several fans (joined through shared other vertices), keeping the first fan. */
  private splitFans(): void {
    const mesh = this.mesh;
    const count = mesh.weldedCount;
    for (let v = 0; v < count; v++) {
      if (mesh.dead[v] || mesh.triangleCountOf(v) < 2) continue;
      const triangles = mesh.trianglesOf(v);
      const groups: number[][] = [];
      const assigned = new Set<number>();
      for (const seed of triangles) {
        if (assigned.has(seed)) continue;
        const group = [seed];
        assigned.add(seed);
        for (let i = 0; i < group.length; i++) {
          const others = mesh.weldedTriple(group[i]!).filter((w) => w !== v);
          for (const u of triangles) {
            if (assigned.has(u)) continue;
            if (mesh.weldedTriple(u).some((w) => w !== v && others.includes(w))) {
              assigned.add(u);
              group.push(u);
            }
          }
        }
        groups.push(group);
      }
      for (const group of groups.slice(1)) this.nudge(mesh.splitVertex(v, group));
    }
  }

  /** Removes components (but the largest) that touch an uncovered stretch and hold less than 0.001 of the area. */
  removeSmallOpenFragments(): number {
    const mesh = this.mesh;
    const parts = components(mesh);
    if (parts.length < 2) return 0;
    const total = volumeAndArea(mesh).area;
    if (!(total > 0)) return 0;
    const stretches = uncoveredStretches(matchOpenEdges(mesh));
    const open = new Set<number>();
    for (const s of stretches) for (const t of mesh.trianglesShared(s.from, s.to)) open.add(t);
    let removed = 0;
    for (const part of parts.slice(1)) {
      if (!part.some((t) => open.has(t))) continue;
      if (volumeAndArea(mesh, part).area >= 0.001 * total) continue;
      for (const t of part) mesh.removeTriangle(t);
      removed++;
    }
    return removed;
  }

  /** Triangles, orientable, no uncovered stretch, every shell proper and oriented by depth, no self-intersections. */
  isSolid(): boolean {
    const mesh = this.mesh;
    if (mesh.liveCount === 0) return false;
    const map = mesh.edgeMap();
    for (let e = 0; e < map.size; e++) if (map.count(e) === 2 && runSameWay(mesh, map.triangle(e, 0), map.triangle(e, 1))) return false;
    if (uncoveredStretches(matchOpenEdges(mesh)).length > 0) return false;
    if (shells(mesh).some((shell) => shell.thin || isMisoriented(shell))) return false;
    return selfIntersectionPairs(mesh, 1).length === 0;
  }

  hasUncoveredStretch(): boolean {
    return uncoveredStretches(matchOpenEdges(this.mesh)).length > 0;
  }

  /** "repairAll": duplicates, small open fragments, the hole filler, orientation. */
  repairAll(): void {
    this.removeDuplicates();
    this.removeSmallOpenFragments();
    this.fillHoles();
    this.propagateOrientation();
    this.orientShells();
  }
}
