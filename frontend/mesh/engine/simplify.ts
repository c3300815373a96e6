// The lossless and the minimal simplifier: interior vertices whose removal
// changes neither shape nor attributes are collapsed into a neighbour; the
// minimal one then re-triangulates flat fans with fewer triangles.
import { triangulatePolygon } from "../../platform/core/triangulate";
import { Vec2 } from "../../platform/core/vec2";
import type { Vec3 } from "../../platform/core/vec3";
import { materialKey } from "../../render/materials/material";
import { planeFrame } from "./loop_fill";
import { unitNormal, type WeldedMesh } from "./welded_mesh";

export interface SimplifyOptions {
  /** Sets the normal limit c = 1 - e^2 / 2; default 1e-5. */
  maxError?: number;
  /** Degrees; when above 0, c = cos(angle). */
  angle?: number;
  target?: number;
  ratio?: number;
  /** Default 1000. */
  maxIterations?: number;
  mode?: "minimal";
}

const UV_TOLERANCE = 1e-5;

/** A triangle after one of its welded vertices moved to a point: its unit normal, or undefined. */
export function movedNormal(mesh: WeldedMesh, t: number, from: number, to: Vec3): Vec3 | undefined {
  const p = mesh.cornerCoordinates(t);
  for (let k = 0; k < 3; k++) if (mesh.weldedCorner(t, k) === from) p.splice(3 * k, 3, to.x, to.y, to.z);
  return unitNormal(p[0]!, p[1]!, p[2]!, p[3]!, p[4]!, p[5]!, p[6]!, p[7]!, p[8]!);
}

export class Simplifier {
  /** The normal limit (cosine). */
  readonly c: number;
  private readonly normals = new Map<number, Vec3 | undefined>();

  constructor(
    private readonly mesh: WeldedMesh,
    private readonly options: SimplifyOptions = {},
  ) {
    const e = options.maxError ?? 1e-5;
    let c = 1 - (e * e) / 2;
    if (options.angle !== undefined && options.angle > 0) c = Math.cos((options.angle * Math.PI) / 180);
    this.c = c;
  }

  private normal(t: number): Vec3 | undefined {
    if (!this.normals.has(t)) this.normals.set(t, this.mesh.triangleNormal(t));
    return this.normals.get(t);
  }

  /** Per material index, its class (the key is a long text: made once per index). */
  private readonly materialClasses = new Map<number, string>();

  private materialClass(corner: number): string {
    const index = this.mesh.cornerMaterials[corner]!;
    let key = this.materialClasses.get(index);
    if (key === undefined) {
      const material = this.mesh.materials.get(index);
      key = material ? materialKey(material) : String(index);
      this.materialClasses.set(index, key);
    }
    return key;
  }

  /** Triangles of one vertex grouped by normal (each joins the first group whose first normal is within c); triangles without a normal are left out. */
  private groups(w: number): { normal: Vec3; triangles: number[] }[] {
    const groups: { normal: Vec3; triangles: number[] }[] = [];
    for (const t of this.mesh.trianglesOf(w)) {
      const n = this.normal(t);
      if (!n) continue;
      const group = groups.find((g) => g.normal.dot(n) >= this.c);
      if (group) group.triangles.push(t);
      else groups.push({ normal: n, triangles: [t] });
    }
    return groups;
  }

  /** Same material class on every corner; with a texture, uvs on one affine map of the group's plane. */
  isGroupConsistent(normal: Vec3, triangles: readonly number[]): boolean {
    const mesh = this.mesh;
    if (mesh.positionsOnly) return true;
    const corners = [...new Set(triangles.flatMap((t) => [mesh.corner(t, 0), mesh.corner(t, 1), mesh.corner(t, 2)]))];
    const first = this.materialClass(corners[0]!);
    if (corners.some((c) => this.materialClass(c) !== first)) return false;
    const textured = mesh.materials.get(mesh.cornerMaterials[corners[0]!]!)?.texture !== undefined;
    if (!textured || corners.every((c) => mesh.cornerUvs[c] === undefined)) return true;
    if (corners.some((c) => mesh.cornerUvs[c] === undefined)) return false;
    const [u, v] = planeFrame(normal);
    const points = corners.map((c) => {
      const x = mesh.cornerPositions[3 * c]!, y = mesh.cornerPositions[3 * c + 1]!, z = mesh.cornerPositions[3 * c + 2]!;
      return new Vec2(u.x * x + u.y * y + u.z * z, v.x * x + v.y * y + v.z * z);
    });
    const apart = (a: Vec2, b: Vec2) => Math.hypot(a.x - b.x, a.y - b.y) > 1e-9;
    let basis: [number, number, number] | undefined;
    for (let i = 0; i < points.length && !basis; i++)
      for (let j = i + 1; j < points.length && !basis; j++)
        for (let k = j + 1; k < points.length && !basis; k++) {
          const a = points[i]!, b = points[j]!, d = points[k]!;
          if (!apart(a, b) || !apart(a, d) || !apart(b, d)) continue;
          if (Math.abs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2 > 1e-9) basis = [i, j, k];
        }
    if (!basis) return true;
    const [i, j, k] = basis;
    const a = points[i]!, b = points[j]!, d = points[k]!;
    const det = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
    for (const component of ["x", "y"] as const) {
      const value = (index: number) => mesh.cornerUvs[corners[index]!]![component];
      const va = value(i), vb = value(j), vd = value(k);
      // value = va + alpha (p - a).x + beta (p - a).y
      const alpha = ((vb - va) * (d.y - a.y) - (vd - va) * (b.y - a.y)) / det;
      const beta = ((vd - va) * (b.x - a.x) - (vb - va) * (d.x - a.x)) / det;
      const largest = Math.max(...corners.map((_, index) => Math.abs(value(index))));
      const tolerance = Math.max(UV_TOLERANCE, 1e-4 * largest);
      for (let index = 0; index < corners.length; index++) {
        const p = points[index]!;
        if (Math.abs(va + alpha * (p.x - a.x) + beta * (p.y - a.y) - value(index)) > tolerance) return false;
      }
    }
    return true;
  }

  /** All triangles have normals and every normal group is consistent. */
  isFanConsistent(w: number): boolean {
    for (const t of this.mesh.trianglesOf(w)) if (!this.normal(t)) return false;
    return this.groups(w).every((g) => this.isGroupConsistent(g.normal, g.triangles));
  }

  /** Collapses h into its neighbour g when shape and attributes stay; answers the triangles removed. */
  private collapse(h: number, g: number): number {
    const mesh = this.mesh;
    const shared = mesh.trianglesShared(g, h);
    if (shared.length !== 2 || shared.some((t) => !this.normal(t))) return 0;
    const target = mesh.point(g);
    for (const t of mesh.trianglesOf(h)) {
      if (shared.includes(t)) continue;
      const old = this.normal(t);
      if (!old) continue;
      const moved = movedNormal(mesh, t, h, target);
      if (!moved || moved.dot(old) < this.c) return 0;
    }
    if (!mesh.positionsOnly && !(this.isFanConsistent(g) && this.isFanConsistent(h))) return 0;
    const before = mesh.liveCount;
    const moving = mesh.trianglesOf(h);
    mesh.merge(h, g);
    for (const t of moving) this.normals.delete(t);
    for (const t of mesh.trianglesOf(g)) if (mesh.isCollapsed(t)) mesh.removeTriangle(t);
    return before - mesh.liveCount;
  }

  private target(): number {
    const start = this.mesh.liveCount;
    if (this.options.target !== undefined) return this.options.target;
    if (this.options.ratio !== undefined) return Math.floor(start * this.options.ratio);
    return 0;
  }

  /** One collapse pass over the interior vertices in index order; answers the triangles removed. */
  collapsePass(target: number): number {
    const mesh = this.mesh;
    let removed = 0;
    for (let g = 0; g < mesh.weldedCount; g++) {
      if (mesh.liveCount <= target) break;
      if (!mesh.hasTriangles(g) || !mesh.isInterior(g)) continue;
      for (const h of mesh.neighbours(g)) {
        if (mesh.liveCount <= target) break;
        if (!mesh.hasTriangles(g)) break;
        if (mesh.dead[h] || !mesh.hasTriangles(h) || !mesh.isInterior(h)) continue;
        removed += this.collapse(h, g);
      }
    }
    return removed;
  }

  /** Re-triangulates the flat fans round b; answers the triangles saved. */
  flatFan(b: number): number {
    const mesh = this.mesh;
    if (mesh.triangleCountOf(b) < 2) return 0;
    let saved = 0;
    for (const group of this.groups(b)) {
      if (group.triangles.some((t) => !mesh.isLive(t))) continue;
      if (!mesh.positionsOnly && !this.isGroupConsistent(group.normal, group.triangles)) continue;
      const outline = this.outline(group.triangles);
      if (!outline) continue;
      const at = outline.indexOf(b);
      if (at >= 0) {
        const before = outline[(at + outline.length - 1) % outline.length]!, after = outline[(at + 1) % outline.length]!;
        const pb = mesh.point(b), p0 = mesh.point(before), p1 = mesh.point(after);
        const d0 = pb.sub(p0), d1 = p1.sub(pb);
        const l0 = d0.length(), l1 = d1.length();
        if (!(l0 >= 1e-12 && l1 >= 1e-12) || d0.dot(d1) / (l0 * l1) < this.c) continue;
        const chord = p1.sub(p0);
        const chordLength = chord.length();
        const off = chordLength > 0 ? d0.cross(chord).length() / chordLength : l0;
        if (off > mesh.tolerance) continue;
        outline.splice(at, 1);
      }
      if (new Set(outline).size < 3 || outline.length - 2 >= group.triangles.length) continue;
      const made = this.triangulate(outline, group.normal);
      if (!made) continue;
      const cornerOf = new Map<number, number>();
      for (const t of group.triangles) for (let k = 0; k < 3; k++) if (!cornerOf.has(mesh.weldedCorner(t, k))) cornerOf.set(mesh.weldedCorner(t, k), mesh.corner(t, k));
      const triangles: [number, number, number][] = [];
      let ok = true;
      for (const [i, j, k] of made) {
        const [a, c, d] = [mesh.point(outline[i]!), mesh.point(outline[j]!), mesh.point(outline[k]!)];
        const n = unitNormal(a.x, a.y, a.z, c.x, c.y, c.z, d.x, d.y, d.z);
        if (!n) {
          ok = false;
          break;
        }
        const corners: [number, number, number] = [cornerOf.get(outline[i]!)!, cornerOf.get(outline[j]!)!, cornerOf.get(outline[k]!)!];
        triangles.push(n.dot(group.normal) < 0 ? [corners[0], corners[2], corners[1]] : corners);
      }
      if (!ok) return saved;
      for (const t of group.triangles) {
        mesh.removeTriangle(t);
        this.normals.delete(t);
      }
      for (const [x, y, z] of triangles) mesh.addTriangle(x, y, z);
      saved += group.triangles.length - triangles.length;
    }
    return saved;
  }

  /** The closed chain of the group's unmatched half-edges, or undefined when they do not form exactly one. */
  private outline(triangles: readonly number[]): number[] | undefined {
    const mesh = this.mesh;
    const directed = new Map<string, number>();
    const halfEdges: [number, number][] = [];
    for (const t of triangles)
      for (let k = 0; k < 3; k++) {
        const from = mesh.weldedCorner(t, k), to = mesh.weldedCorner(t, (k + 1) % 3);
        halfEdges.push([from, to]);
        directed.set(`${from},${to}`, (directed.get(`${from},${to}`) ?? 0) + 1);
      }
    const next = new Map<number, number>();
    for (const [from, to] of halfEdges) {
      if (directed.has(`${to},${from}`)) continue;
      if (next.has(from)) return undefined;
      next.set(from, to);
    }
    if (next.size < 3) return undefined;
    const start = next.keys().next().value as number;
    const chain = [start];
    for (let v = next.get(start)!; v !== start; v = next.get(v)!) {
      if (v === undefined || chain.length > next.size) return undefined;
      chain.push(v);
    }
    return chain.length === next.size ? chain : undefined;
  }

  /** Ear-clips the outline in the group's plane, as given and then reversed; the first whose areas add up. */
  private triangulate(outline: readonly number[], normal: Vec3): [number, number, number][] | undefined {
    const [u, v] = planeFrame(normal);
    const points = outline.map((w) => {
      const p = this.mesh.point(w);
      return new Vec2(p.dot(u), p.dot(v));
    });
    let area = 0;
    points.forEach((p, i) => {
      const q = points[(i + 1) % points.length]!;
      area += p.x * q.y - q.x * p.y;
    });
    area = Math.abs(area / 2);
    if (!(area >= 1e-12)) return undefined;
    const n = points.length;
    for (const reversed of [false, true]) {
      const order = reversed ? [...Array(n).keys()].reverse() : [...Array(n).keys()];
      const flat = triangulatePolygon(order.map((i) => points[i]!));
      if (!flat) continue;
      const triangles: [number, number, number][] = [];
      let sum = 0;
      for (let i = 0; i < flat.length; i += 3) {
        const [a, b, c] = [order[flat[i]!]!, order[flat[i + 1]!]!, order[flat[i + 2]!]!];
        const pa = points[a]!, pb = points[b]!, pc = points[c]!;
        sum += Math.abs((pb.x - pa.x) * (pc.y - pa.y) - (pb.y - pa.y) * (pc.x - pa.x)) / 2;
        triangles.push([a, b, c]);
      }
      if (Math.abs(sum - area) <= Math.max(1e-6 * area, 1e-12)) return triangles;
    }
    return undefined;
  }

  /** Runs the lossless (or, in mode "minimal", the minimal) simplifier; answers the remaining triangle count. */
  simplify(): number {
    const mesh = this.mesh;
    const target = this.target();
    const iterations = this.options.maxIterations ?? 1000;
    for (let i = 0; i < iterations && mesh.liveCount > target; i++) if (this.collapsePass(target) === 0) break;
    if (this.options.mode === "minimal") {
      for (let i = 0; i < iterations && mesh.liveCount > target; i++) {
        let saved = 0;
        for (let b = 0; b < mesh.weldedCount && mesh.liveCount > target; b++) if (!mesh.dead[b] && mesh.hasTriangles(b)) saved += this.flatFan(b);
        if (saved <= 0) break;
      }
    }
    return mesh.liveCount;
  }
}

/** After a boolean step: simplify when the result has more than 200 triangles and more than 1.1 x its inputs. */
export function needsPostBooleanSimplification(resultTriangles: number, inputTriangles: number): boolean {
  return resultTriangles > 200 && resultTriangles > 1.1 * inputTriangles;
}
