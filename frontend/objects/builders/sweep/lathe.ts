// Revolving a 2-D profile (x the radius, y the height) about its y axis: rings
// of the profile at equal angle steps, stitched; smooth normals unless points
// are doubled; caps on partial turns. The default frame turns the profile's y
// axis into the vertical.
import { Mat4 } from "../../../platform/core/mat4";
import { Vec2, type Point2Like } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import type { Material } from "../../../render/materials/material";
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { BuilderMesh, TEXTURE_SCALE, type MeshOutput } from "../builder_mesh";
import { triangulateRegion } from "../planar_triangulation";
import { signedArea } from "../../../track/geometry/polygon_set";
import { NO_LOOPS, oriented, type ProfileRegion } from "./profile_region";

export interface LatheOptions {
  /** Radians; a full turn when within 1e-6 of 2 pi (the default). */
  angle?: number;
  /** At least 2; 32 when not given. */
  segments?: number;
  caps?: boolean;
  output?: MeshOutput;
  /** Applied after the revolution about the profile's y axis; default a quarter turn about x. */
  frame?: Mat4;
  material?: Material;
  /** Per-point v coordinates, one list per loop (outer loops and their holes in order). */
  v?: readonly (readonly number[])[];
}

export type MeshResult = { ok: true; mesh: TriMesh } | { ok: false; error: string };

const AXIS = 1e-5;
const SAME_POINT = 1e-9;

interface LatheLoop {
  points: Vec2[];
  normals: Vec2[];
  /** An open profile with both ends on the axis at different heights. */
  axisProfile: boolean;
  v: readonly number[] | undefined;
}

function edgeNormal(p: Vec2, q: Vec2): Vec2 | undefined {
  const d = q.sub(p);
  const length = d.length();
  return length > SAME_POINT ? new Vec2(d.y / length, -d.x / length) : undefined;
}

function latheLoop(input: readonly Point2Like[], ccw: boolean, v: readonly number[] | undefined): LatheLoop {
  const reversed = signedArea(input) >= 0 !== ccw;
  let points = oriented(input.map(Vec2.from), ccw);
  while (points.length > 1 && points[points.length - 1]!.distance(points[0]!) <= SAME_POINT) points = points.slice(0, -1);
  const first = points[0]!;
  const last = points[points.length - 1]!;
  const axisProfile = points.length >= 2 && Math.abs(first.x) < AXIS && Math.abs(last.x) < AXIS && Math.abs(first.y - last.y) > SAME_POINT;
  const n = points.length;
  const normals = points.map((p, i) => {
    if (axisProfile && (i === 0 || i === n - 1)) {
      const otherEnd = points[i === 0 ? n - 1 : 0]!;
      return new Vec2(0, p.y > otherEnd.y ? 1 : -1);
    }
    const before = axisProfile && i === 0 ? undefined : edgeNormal(points[(i - 1 + n) % n]!, p);
    const after = axisProfile && i === n - 1 ? undefined : edgeNormal(p, points[(i + 1) % n]!);
    const sum = (before ?? new Vec2(0, 0)).add(after ?? new Vec2(0, 0));
    const length = sum.length();
    return length > 0 ? sum.scale(1 / length) : new Vec2(1, 0);
  });
  if (!axisProfile) {
    points.push(points[0]!);
    normals.push(normals[0]!);
  }
  const values = v && reversed ? [...v].reverse() : v;
  return { points, normals, axisProfile, v: values && !axisProfile ? [...values.slice(0, n), values[0] ?? 0] : values };
}

/** The profile revolved; fails for a profile without loops. */
export function lathe(regions: readonly ProfileRegion[], options: LatheOptions = {}): MeshResult {
  const loopsIn = regions.flatMap((r) => [{ points: r.outer, ccw: true }, ...(r.holes ?? []).map((h) => ({ points: h, ccw: false }))]).filter((l) => l.points.length >= 2);
  if (loopsIn.length === 0) return { ok: false, error: NO_LOOPS };
  const angle = options.angle ?? 2 * Math.PI;
  const segments = Math.max(2, Math.floor(options.segments ?? 32));
  const fullTurn = Math.abs(angle - 2 * Math.PI) <= 1e-6;
  const caps = options.caps ?? true;
  const frame = options.frame ?? Mat4.rotationX(Math.PI / 2);
  const out = new BuilderMesh(options.material, options.output);
  const loops = loopsIn.map((l, k) => latheLoop(l.points, l.ccw, options.v?.[k]));
  const ringCount = fullTurn && !out.textured && caps ? segments : segments + 1;
  const allPoints = loops.flatMap((l) => l.points);
  const largestRadius = Math.max(...allPoints.map((p) => Math.abs(p.x)));
  const lowest = Math.min(...allPoints.map((p) => p.y));
  const range = Math.max(...allPoints.map((p) => p.y)) - lowest;
  const place = (p: Point2Like, a: number) => frame.applyToPoint(new Vec3(p.x * Math.cos(a), p.y, -p.x * Math.sin(a)));
  const turn = (n: Point2Like, a: number) => frame.applyToDirection(new Vec3(n.x * Math.cos(a), n.y, -n.x * Math.sin(a))).normalize();
  for (const loop of loops) {
    let arc = 0;
    const arcs = loop.points.map((p, j) => (arc += j === 0 ? 0 : p.distance(loop.points[j - 1]!)));
    const rings: number[][] = [];
    for (let i = 0; i < ringCount; i++) {
      const a = (i / segments) * angle;
      rings.push(
        loop.points.map((p, j) => {
          const uv = out.repeat
            ? new Vec2(largestRadius * a * TEXTURE_SCALE, -arcs[j]! * TEXTURE_SCALE)
            : new Vec2(i / segments, loop.v?.[j] ?? (range > 0 ? 1 - (p.y - lowest) / range : 0));
          return out.vertex(place(p, a), turn(loop.normals[j]!, a), uv);
        }),
      );
    }
    for (let i = 0; i < segments; i++) {
      const lower = rings[i]!;
      const upper = rings[(i + 1) % ringCount]!;
      for (let j = 0; j + 1 < loop.points.length; j++) {
        const p = loop.points[j]!;
        const q = loop.points[j + 1]!;
        if (p.distance(q) <= SAME_POINT) continue;
        const pOnAxis = Math.abs(p.x) < AXIS;
        const qOnAxis = Math.abs(q.x) < AXIS;
        if (!qOnAxis) out.triangle(lower[j]!, upper[j + 1]!, lower[j + 1]!);
        if (!pOnAxis) out.triangle(lower[j]!, upper[j]!, upper[j + 1]!);
      }
    }
  }
  if (!fullTurn && caps) addLatheCaps(out, regions, angle, place, frame);
  return { ok: true, mesh: out.mesh };
}

function addLatheCaps(out: BuilderMesh, regions: readonly ProfileRegion[], angle: number, place: (p: Point2Like, a: number) => Vec3, frame: Mat4): void {
  for (const region of regions) {
    if (region.outer.length < 3) continue;
    const flat = triangulateRegion(oriented(region.outer, true), (region.holes ?? []).map((h) => oriented(h, false)));
    if (flat.points.length === 0) continue;
    const xs = flat.points.map((p) => p.x);
    const ys = flat.points.map((p) => p.y);
    const minX = Math.min(...xs);
    const minY = Math.min(...ys);
    const spanX = Math.max(...xs) - minX || 1;
    const spanY = Math.max(...ys) - minY || 1;
    const uv = (p: Vec2) => (out.repeat ? new Vec2(p.x * TEXTURE_SCALE, -p.y * TEXTURE_SCALE) : new Vec2((p.x - minX) / spanX, 1 - (p.y - minY) / spanY));
    // The profile plane's normal turned with it; the start cap faces against the turning direction, the end cap (reversed) along it.
    for (const [a, facing] of [
      [0, 1],
      [angle, -1],
    ] as const) {
      const normal = frame.applyToDirection(new Vec3(Math.sin(a) * facing, 0, Math.cos(a) * facing)).normalize();
      const indices = flat.points.map((p) => out.vertex(place(p, a), normal, uv(p)));
      for (let t = 0; t + 2 < flat.triangles.length; t += 3) {
        const [i, j, k] = [indices[flat.triangles[t]!]!, indices[flat.triangles[t + 1]!]!, indices[flat.triangles[t + 2]!]!];
        if (facing > 0) out.triangle(i, j, k);
        else out.triangle(i, k, j);
      }
    }
  }
}
