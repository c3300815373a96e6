// Sweeping a 2-D profile (x across, y up) along a 3-D path: frames, the
// self-intersection guard, offset limits, mitred rings with the folding guard,
// texture coordinates that wrap, stitching and end caps.
import type { Mat4 } from "../../../platform/core/mat4";
import { Vec2, type Point2Like } from "../../../platform/core/vec2";
import { Vec3 } from "../../../platform/core/vec3";
import { defaultMaterial, type Material } from "../../../render/materials/material";
import { faceNormal, faceNormalInto } from "../../../render/mesh/face_normal";
import type { Polyline3d } from "../../../track/geometry/polyline3d";
import { signedArea } from "../../../track/geometry/polygon_set";
import { BuilderMesh, type MeshOutput } from "../builder_mesh";
import { triangulateRegion } from "../planar_triangulation";
import type { MeshResult } from "./lathe";
import { offsetLimits, type OffsetLimit } from "./offset_limits";
import { NO_LOOPS, oriented, type ProfileRegion } from "./profile_region";
import { selfIntersects, SWEEP_SELF_INTERSECTION } from "./sweep_guard";
import { sweepFrames, type SweepFrame, type SweepFrames } from "./sweep_frames";

export interface SweepOptions {
  output?: MeshOutput;
  material?: Material;
  startCapMaterial?: Material;
  endCapMaterial?: Material;
  /** Texture units per model unit for repeating materials; 0.001 when not given. */
  textureScale?: number;
  /** u across, v along. */
  swapUv?: boolean;
  /** Uniform sampling count, at least 2. */
  segments?: number;
  forceVertexSampling?: boolean;
  frameTransform?: Mat4;
  noOffsetLimits?: boolean;
  allowSelfIntersection?: boolean;
  /** Default on. */
  caps?: boolean;
  /** Added to every profile point (x across, y up). */
  profileOffset?: Point2Like;
  /** One per profile edge (doubled points make no edge) from the first point on, the loop counter-clockwise; single-loop profiles only. */
  edgeMaterials?: readonly Material[];
}

const SAME_POINT = 1e-9;
const PARALLEL = 1e-5;
const FARTHEST_MITRE = 1e5;

interface ProfileEntry {
  point: Vec2;
  normal: Vec2;
  material: number;
  /** Perimeter length from the loop's first point. */
  along: number;
  /** The edge to the next entry has no length: no faces between the two. */
  creaseToNext: boolean;
}

function edgeNormal(p: Vec2, q: Vec2): Vec2 | undefined {
  const d = q.sub(p);
  const length = d.length();
  return length > SAME_POINT ? new Vec2(d.y / length, -d.x / length) : undefined;
}

/** The entries of a loop oriented counter-clockwise (outer) or clockwise (hole): normals point away from the material. */
function profileEntries(loop: readonly Vec2[], materialOf: (edge: number) => number): { entries: ProfileEntry[]; perimeter: number } {
  const points = [...loop];
  while (points.length > 1 && points[points.length - 1]!.distance(points[0]!) <= SAME_POINT && points.length > 3) points.pop();
  const n = points.length;
  let along = 0;
  let edge = 0;
  const edgeCount = points.filter((p, i) => p.distance(points[(i + 1) % n]!) > SAME_POINT).length;
  const entries: ProfileEntry[] = points.map((p, i) => {
    const previous = points[(i - 1 + n) % n]!;
    const next = points[(i + 1) % n]!;
    const before = edgeNormal(previous, p);
    const after = edgeNormal(p, next);
    const sum = (before ?? new Vec2(0, 0)).add(after ?? new Vec2(0, 0));
    const normal = sum.length() > 0 ? sum.normalize() : new Vec2(0, 1);
    const creaseToNext = after === undefined;
    // An entry takes the material of the edge it starts, else of the edge it ends.
    const material = materialOf(after !== undefined ? edge : (edge - 1 + edgeCount) % Math.max(1, edgeCount));
    const entry = { point: p, normal, material, along, creaseToNext };
    if (after !== undefined) edge++;
    along += p.distance(next);
    return entry;
  });
  return { entries, perimeter: along };
}

function limited(x: number, limit: OffsetLimit | undefined): number {
  return limit ? Math.min(limit.right, Math.max(limit.left, x)) : x;
}

function placed(f: SweepFrame, p: Point2Like, limit: OffsetLimit | undefined): Vec3 {
  return f.position.addScaled(f.right, limited(p.x, limit)).addScaled(f.up, p.y);
}

/** The point where the line from `from` along `direction` meets the plane through `origin` with `normal`, unless nearly parallel or too far from `fallback`. */
function onPlane(from: Vec3, direction: Vec3, origin: Vec3, normal: Vec3, fallback: Vec3): Vec3 {
  const denominator = direction.dot(normal);
  if (Math.abs(denominator) < PARALLEL) return fallback;
  const hit = from.addScaled(direction, origin.sub(from).dot(normal) / denominator);
  return hit.distance(fallback) > FARTHEST_MITRE ? fallback : hit;
}

interface Rings {
  points: Vec3[][];
  mitres: Vec3[];
}

function segmentDirection(frames: readonly SweepFrame[], from: number, to: number, fallback: Vec3): Vec3 {
  const d = frames[to]!.position.sub(frames[from]!.position);
  return d.length() > 1e-12 ? d.normalize() : fallback;
}

/** The ring of every frame: mitred from the previous ring, with the folding guard. */
function buildRings(sampled: SweepFrames, entries: readonly ProfileEntry[], limits: readonly (OffsetLimit | undefined)[]): Rings {
  const { frames, closed } = sampled;
  const n = frames.length;
  const incoming = (k: number) => (k > 0 ? segmentDirection(frames, k - 1, k, frames[k]!.direction) : closed ? segmentDirection(frames, n - 1, 0, frames[0]!.direction) : sampled.startDirection);
  const outgoing = (k: number) => (k + 1 < n ? segmentDirection(frames, k, k + 1, frames[k]!.direction) : closed ? segmentDirection(frames, n - 1, 0, frames[k]!.direction) : sampled.endDirection);
  const mitres = frames.map((f, k) => {
    const sum = incoming(k).add(outgoing(k));
    return sum.length() > 1e-12 ? sum.normalize() : f.direction;
  });
  const plain = (k: number) => entries.map((e) => placed(frames[k]!, e.point, limits[k]));
  const rings: Vec3[][] = [];
  if (!sampled.uniformUp) {
    for (let k = 0; k < n; k++) {
      const f = frames[k]!;
      const atFrame = (direction: Vec3) => {
        const right = direction.cross(f.up).normalize();
        return entries.map((e) => {
          const p = f.position.addScaled(right, limited(e.point.x, limits[k])).addScaled(f.up, e.point.y);
          return onPlane(p, direction, f.position, mitres[k]!, p);
        });
      };
      const a = atFrame(incoming(k));
      const b = atFrame(outgoing(k));
      rings.push(a.map((p, j) => p.lerp(b[j]!, 0.5)));
    }
  } else {
    const mitred = (previous: readonly Vec3[], k: number) => {
      const fallback = plain(k);
      const direction = incoming(k);
      return previous.map((p, j) => onPlane(p, direction, frames[k]!.position, mitres[k]!, fallback[j]!));
    };
    // A closed path starts from the profile placed across its closing segment, mitred onto the first frame.
    const closing = () => {
      const f = frames[n - 1]!;
      const right = incoming(0).cross(f.up).normalize();
      return entries.map((e) => f.position.addScaled(right, limited(e.point.x, limits[n - 1])).addScaled(f.up, e.point.y));
    };
    rings.push(closed ? mitred(closing(), 0) : plain(0));
    for (let k = 1; k < n; k++) rings.push(!closed && k === n - 1 ? plain(k) : mitred(rings[k - 1]!, k));
  }
  // Folding guard: a point behind the previous ring's point along the mitre normal takes that point.
  for (let k = 1; k < n; k++) {
    rings[k] = rings[k]!.map((p, j) => (p.sub(rings[k - 1]![j]!).dot(mitres[k]!) < 0 ? rings[k - 1]![j]! : p));
  }
  if (!closed) {
    for (let k = n - 2; k >= 0; k--) {
      rings[k] = rings[k]!.map((p, j) => (rings[k + 1]![j]!.sub(p).dot(mitres[k]!) < 0 ? rings[k + 1]![j]! : p));
    }
  }
  return { points: rings, mitres };
}

function profileRadius(regions: readonly ProfileRegion[]): number {
  let r = 0;
  for (const region of regions) for (const loop of [region.outer, ...(region.holes ?? [])]) for (const p of loop) r = Math.max(r, Math.hypot(p.x, p.y));
  return r;
}

function shifted(regions: readonly ProfileRegion[], offset: Point2Like | undefined): ProfileRegion[] {
  if (!offset || (offset.x === 0 && offset.y === 0)) return [...regions];
  const move = (loop: readonly Point2Like[]) => loop.map((p) => new Vec2(p.x + offset.x, p.y + offset.y));
  return regions.map((r) => ({ outer: move(r.outer), holes: (r.holes ?? []).map(move) }));
}

/** A stitched vertex: its index in the mesh, its normal and the point it was written with. */
interface RingVertex {
  index: number;
  normal: Vec3;
  point: Vec3;
}

/** Two triangles per quad a b c d (a, b on one ring), each oriented by the sum of its corner normals. */
function stitchQuad(out: BuilderMesh, a: RingVertex, b: RingVertex, c: RingVertex, d: RingVertex, hole: boolean): void {
  if (hole) {
    stitchTriangle(out, a, b, c, d, a, b, d);
    stitchTriangle(out, a, b, c, d, b, c, d);
  } else {
    stitchTriangle(out, a, b, c, d, a, b, c);
    stitchTriangle(out, a, b, c, d, a, c, d);
  }
}

/**
 * The triangle p, q, r of the quad a b c d, turned to agree with the sum of their normals; none when degenerate.
 * The corners' points are those their vertices were written with, so no position is read back from the mesh.
 */
function stitchTriangle(out: BuilderMesh, a: RingVertex, b: RingVertex, c: RingVertex, d: RingVertex, p: RingVertex, q: RingVertex, r: RingVertex): void {
  const face = STITCH_FACE;
  if (!faceNormalInto(p.point, q.point, r.point, face)) return;
  const np = cornerNormal(a, b, c, d, p.index);
  const nq = cornerNormal(a, b, c, d, q.index);
  const nr = cornerNormal(a, b, c, d, r.index);
  const along = face.x * (np.x + nq.x + nr.x) + face.y * (np.y + nq.y + nr.y) + face.z * (np.z + nq.z + nr.z);
  if (along < 0) out.triangle(p.index, r.index, q.index);
  else out.triangle(p.index, q.index, r.index);
}

/** Scratch of `stitchTriangle`: only the face's sense is kept. */
const STITCH_FACE = { x: 0, y: 0, z: 0 };

/** The normal of a quad's vertex: that of the last corner which is that vertex (a's when only a is). */
function cornerNormal(a: RingVertex, b: RingVertex, c: RingVertex, d: RingVertex, vertex: number): Vec3 {
  if (d.index === vertex) return d.normal;
  if (c.index === vertex) return c.normal;
  if (b.index === vertex) return b.normal;
  return a.normal;
}

/** The profile swept along the path; fails with "empty path", "polygon path has no loops" or the self-intersection text. */
export function sweep(path: Polyline3d, profile: readonly ProfileRegion[], options: SweepOptions = {}): MeshResult {
  const regions = shifted(profile, options.profileOffset).filter((r) => r.outer.length >= 2);
  if (regions.length === 0) return { ok: false, error: NO_LOOPS };
  const radius = profileRadius(regions);
  const sampled = sweepFrames(path, options, radius);
  if (typeof sampled === "string") return { ok: false, error: sampled };
  if (!options.allowSelfIntersection && selfIntersects(sampled, radius)) return { ok: false, error: SWEEP_SELF_INTERSECTION };
  const limits: (OffsetLimit | undefined)[] = options.noOffsetLimits ? sampled.frames.map(() => undefined) : offsetLimits(sampled);
  const material = options.material ?? defaultMaterial();
  const out = new BuilderMesh(material, options.output);
  const scale = options.textureScale ?? 0.001;
  const { frames, closed, length } = sampled;
  const loops = regions.flatMap((r) => [{ points: oriented(r.outer.map(Vec2.from), true), hole: false }, ...(r.holes ?? []).map((h) => ({ points: oriented(h.map(Vec2.from), false), hole: true }))]);
  const edgeMaterials = loops.length === 1 && options.edgeMaterials ? options.edgeMaterials.map((m) => out.addMaterial(m)) : undefined;
  for (const loop of loops) {
    const { entries, perimeter } = profileEntries(loop.points, (edge) => edgeMaterials?.[edge] ?? out.material);
    const { points: rings } = buildRings(sampled, entries, limits);
    const columns = out.textured ? [...entries.keys(), 0] : [...entries.keys()];
    const vertexRings = rings.map((ring, k) => {
      const f = frames[k]!;
      return columns.map((j, column) => {
        const e = entries[j]!;
        const normal = f.right.scale(e.normal.x).add(f.up.scale(e.normal.y)).normalize();
        const across = column === entries.length ? perimeter : e.along;
        const u = out.repeat ? f.s * scale : length > 0 ? f.s / length : 0;
        const v = out.repeat ? across * scale : perimeter > 0 ? across / perimeter : 0;
        const point = ring[j]!;
        return { index: out.vertex(point, normal, options.swapUv ? new Vec2(v, u) : new Vec2(u, v), e.material), normal, point };
      });
    });
    const ringCount = vertexRings.length;
    const stitchedRings = closed ? ringCount : ringCount - 1;
    for (let k = 0; k < stitchedRings; k++) {
      const lower = vertexRings[k]!;
      const upper = vertexRings[(k + 1) % ringCount]!;
      for (let column = 0; column < entries.length; column++) {
        const j = columns[column]!;
        if (entries[j]!.creaseToNext) continue;
        const next = out.textured ? column + 1 : (column + 1) % entries.length;
        stitchQuad(out, lower[column]!, lower[next]!, upper[next]!, upper[column]!, loop.hole);
      }
    }
  }
  if (!closed && (options.caps ?? true)) {
    addCap(out, regions, frames[0]!, limits[0], sampled.startDirection.negate(), options.startCapMaterial ?? material, scale);
    addCap(out, regions, frames[frames.length - 1]!, limits[frames.length - 1], sampled.endDirection, options.endCapMaterial ?? material, scale);
  }
  return { ok: true, mesh: out.mesh };
}

function cleanLoop(loop: readonly Point2Like[]): Vec2[] {
  const out: Vec2[] = [];
  for (const p of loop) if (out.length === 0 || out[out.length - 1]!.distance(p) > SAME_POINT) out.push(Vec2.from(p));
  while (out.length > 1 && out[out.length - 1]!.distance(out[0]!) <= SAME_POINT) out.pop();
  return out;
}

/** The profile polygon triangulated and placed in the end frame, facing the cap normal. */
function addCap(out: BuilderMesh, regions: readonly ProfileRegion[], f: SweepFrame, limit: OffsetLimit | undefined, normal: Vec3, material: Material, scale: number): void {
  const index = out.addMaterial(material);
  const textured = material.texture !== undefined;
  for (const region of regions) {
    const outer = cleanLoop(region.outer);
    if (outer.length < 3 || Math.abs(signedArea(outer)) <= 0) continue;
    const flat = triangulateRegion(oriented(outer, true), (region.holes ?? []).map((h) => oriented(cleanLoop(h), false)));
    const xs = flat.points.map((p) => p.x);
    const ys = flat.points.map((p) => p.y);
    const lowX = Math.min(...xs);
    const lowY = Math.min(...ys);
    const spanX = Math.max(...xs) - lowX || 1;
    const spanY = Math.max(...ys) - lowY || 1;
    const uv = (p: Vec2) => (material.repeat ? p.scale(scale) : new Vec2((p.x - lowX) / spanX, (p.y - lowY) / spanY));
    const positions = flat.points.map((p) => placed(f, p, limit));
    for (let t = 0; t + 2 < flat.triangles.length; t += 3) {
      const [a, b, c] = [flat.triangles[t]!, flat.triangles[t + 1]!, flat.triangles[t + 2]!];
      const face = faceNormal(positions[a]!, positions[b]!, positions[c]!);
      if (face === undefined) continue;
      const order = face.dot(normal) < 0 ? [a, c, b] : [a, b, c];
      const [i, j, k] = order.map((v) => out.vertex(positions[v]!, normal, textured ? uv(flat.points[v]!) : undefined, index));
      out.triangle(i!, j!, k!);
    }
  }
}
