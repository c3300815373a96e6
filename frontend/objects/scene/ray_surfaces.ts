// What the scene ray index asks of each element it holds: its world bounds
// and its nearest hit along a ray within a distance (distance, normal and
// whether the surface is water). A solid answers from its mesh in world
// coordinates, with a triangle hierarchy of its own once it has more than a
// few triangles; a filled path from its flat top, under the even-odd rule.
import { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { isVisibleColor } from "../../document/drawing/drawing_data";
import { PathElement } from "../../document/drawing/path_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { BoxTree } from "../../platform/core/box_tree";
import { CsgNode } from "../solids/csg_node";
import { isEvaluatedSolid } from "../solids/solid_source";

export interface RayHit {
  distance: number;
  /** Unit normal of the surface hit, facing the ray. */
  normal: Vec3;
  water: boolean;
}

export interface RaySurface {
  element: PlanElement;
  bounds: Box3;
  nearest(ray: Ray, maxDistance: number): RayHit | undefined;
}

/** Triangles a mesh surface tests one by one; more get a hierarchy. */
const DIRECT_TRIANGLES = 64;
const PARALLEL = 1e-12;
const WATER_PROGRAMS: ReadonlySet<string> = new Set(["water", "waterTransparent"]);

/** World triangles as nine coordinates each, with a water flag per triangle. */
class WorldTriangles {
  readonly corners: Float64Array;
  readonly water: Uint8Array;
  readonly count: number;

  constructor(mesh: TriMesh, world: Mat4) {
    this.count = mesh.triangleCount;
    this.corners = new Float64Array(9 * this.count);
    this.water = new Uint8Array(this.count);
    const positions = Array.from({ length: mesh.vertexCount }, (_, i) => world.applyToPoint(mesh.position(i)));
    const corners = mesh.readTriangles();
    for (let t = 0; t < this.count; t++) {
      for (let k = 0; k < 3; k++) {
        const p = positions[corners[3 * t + k]!]!;
        this.corners[9 * t + 3 * k] = p.x;
        this.corners[9 * t + 3 * k + 1] = p.y;
        this.corners[9 * t + 3 * k + 2] = p.z;
      }
      const program = mesh.materials.get(mesh.triangleMaterial(t))?.program?.name;
      this.water[t] = program !== undefined && WATER_PROGRAMS.has(program) ? 1 : 0;
    }
  }

  /** The triangles' boxes, six numbers each (lower x y z, upper x y z). */
  boxes(): Float64Array {
    const c = this.corners;
    const boxes = new Float64Array(6 * this.count);
    for (let t = 0; t < this.count; t++) {
      const i = 9 * t;
      for (let a = 0; a < 3; a++) {
        boxes[6 * t + a] = Math.min(c[i + a]!, c[i + 3 + a]!, c[i + 6 + a]!);
        boxes[6 * t + 3 + a] = Math.max(c[i + a]!, c[i + 3 + a]!, c[i + 6 + a]!);
      }
    }
    return boxes;
  }

  /** The ray parameter of the hit on triangle t (both faces), or Infinity. */
  hit(t: number, ox: number, oy: number, oz: number, dx: number, dy: number, dz: number): number {
    const c = this.corners;
    const i = 9 * t;
    const ax = c[i]!;
    const ay = c[i + 1]!;
    const az = c[i + 2]!;
    const e1x = c[i + 3]! - ax;
    const e1y = c[i + 4]! - ay;
    const e1z = c[i + 5]! - az;
    const e2x = c[i + 6]! - ax;
    const e2y = c[i + 7]! - ay;
    const e2z = c[i + 8]! - az;
    const px = dy * e2z - dz * e2y;
    const py = dz * e2x - dx * e2z;
    const pz = dx * e2y - dy * e2x;
    const det = e1x * px + e1y * py + e1z * pz;
    if (Math.abs(det) < PARALLEL) return Infinity;
    const inv = 1 / det;
    const sx = ox - ax;
    const sy = oy - ay;
    const sz = oz - az;
    const u = (sx * px + sy * py + sz * pz) * inv;
    if (u < 0 || u > 1) return Infinity;
    const qx = sy * e1z - sz * e1y;
    const qy = sz * e1x - sx * e1z;
    const qz = sx * e1y - sy * e1x;
    const v = (dx * qx + dy * qy + dz * qz) * inv;
    if (v < 0 || u + v > 1) return Infinity;
    const distance = (e2x * qx + e2y * qy + e2z * qz) * inv;
    return distance >= 0 ? distance : Infinity;
  }

  normal(t: number, direction: Vec3): Vec3 {
    const c = this.corners;
    const i = 9 * t;
    const a = new Vec3(c[i]!, c[i + 1]!, c[i + 2]!);
    const n = new Vec3(c[i + 3]!, c[i + 4]!, c[i + 5]!).sub(a).cross(new Vec3(c[i + 6]!, c[i + 7]!, c[i + 8]!).sub(a)).normalize();
    return n.dot(direction) > 0 ? n.negate() : n;
  }
}

/**
 * The box of the eight corners of `local` mapped by `world`: the corners as
 * `applyToPoint` maps them, without a vector per corner (the index reads one
 * box per solid of the model).
 */
function cornersBox(local: Box3, world: Mat4): Box3 {
  const m = world.m;
  const xs = [local.lower.x, local.upper.x];
  const ys = [local.lower.y, local.upper.y];
  const zs = [local.lower.z, local.upper.z];
  let lx = Infinity, ly = Infinity, lz = Infinity, ux = -Infinity, uy = -Infinity, uz = -Infinity;
  for (let i = 0; i < 8; i++) {
    const px = xs[i >> 2]!, py = ys[(i >> 1) & 1]!, pz = zs[i & 1]!;
    let x = m[0]! * px + m[4]! * py + m[8]! * pz + m[12]!;
    let y = m[1]! * px + m[5]! * py + m[9]! * pz + m[13]!;
    let z = m[2]! * px + m[6]! * py + m[10]! * pz + m[14]!;
    const w = m[3]! * px + m[7]! * py + m[11]! * pz + m[15]!;
    if (w !== 1 && w !== 0) {
      x /= w;
      y /= w;
      z /= w;
    }
    lx = Math.min(lx, x);
    ly = Math.min(ly, y);
    lz = Math.min(lz, z);
    ux = Math.max(ux, x);
    uy = Math.max(uy, y);
    uz = Math.max(uz, z);
  }
  const box = new Box3();
  box.lower = new Vec3(lx, ly, lz);
  box.upper = new Vec3(ux, uy, uz);
  return box;
}

/** A solid's mesh in world coordinates as a ray surface. */
export function meshSurface(element: PlanElement, mesh: TriMesh, world: Mat4): RaySurface | undefined {
  if (mesh.triangleCount === 0) return undefined;
  // The world triangles are made when a ray first reaches the element's bounds: most elements are never asked.
  const bounds = cornersBox(mesh.bounds(), world);
  let made: WorldTriangles | undefined;
  let tree: BoxTree<number> | undefined;
  return {
    element,
    bounds,
    nearest(ray, maxDistance) {
      const triangles = (made ??= new WorldTriangles(mesh, world));
      const { x: ox, y: oy, z: oz } = ray.origin;
      const { x: dx, y: dy, z: dz } = ray.direction;
      let best = maxDistance;
      let bestTriangle = -1;
      const test = (t: number) => {
        const d = triangles.hit(t, ox, oy, oz, dx, dy, dz);
        if (d < best) {
          best = d;
          bestTriangle = t;
        }
      };
      if (triangles.count <= DIRECT_TRIANGLES) {
        for (let t = 0; t < triangles.count; t++) test(t);
      } else {
        tree ??= BoxTree.overBoxes(triangles.boxes());
        for (const visit of tree.rayWalk(ray, maxDistance)) {
          if (visit.entry > best) break;
          for (const t of visit.items) test(t);
        }
      }
      if (bestTriangle < 0) return undefined;
      return { distance: best, normal: triangles.normal(bestTriangle, ray.direction), water: triangles.water[bestTriangle] === 1 };
    },
  };
}

/** Even-odd inside test of a point against closed loops. */
function insideLoops(loops: readonly (readonly { x: number; y: number }[])[], x: number, y: number): boolean {
  let inside = false;
  for (const loop of loops) {
    for (let i = 0, j = loop.length - 1; i < loop.length; j = i++) {
      const a = loop[i]!;
      const b = loop[j]!;
      if (a.y > y !== b.y > y && x < ((b.x - a.x) * (y - a.y)) / (b.y - a.y) + a.x) inside = !inside;
    }
  }
  return inside;
}

/** A path with a visible fill (or a thickness) as its flat top in the element frame. */
export function filledPathSurface(element: PathElement): RaySurface | undefined {
  const subPaths = element.subPaths();
  if (typeof subPaths === "string") return undefined;
  const loops = subPaths.filter((s) => s.closed && s.points.length >= 3).map((s) => s.points);
  if (loops.length === 0 || !(element.thickness > 0 || isVisibleColor(element.fillColorOrDefault()))) return undefined;
  const world = element.worldTransform(true);
  const inverse = world.inverse();
  if (inverse === null) return undefined;
  const top = element.thickness > 0 ? element.thickness : 0;
  const bounds = new Box3();
  for (const loop of loops) for (const p of loop) for (const z of [0, top]) bounds.addPoint(world.applyToPoint(new Vec3(p.x, p.y, z)));
  const up = world.applyToDirection(new Vec3(0, 0, 1)).normalize();
  return {
    element,
    bounds,
    nearest(ray, maxDistance) {
      const origin = inverse.applyToPoint(ray.origin);
      const direction = inverse.applyToDirection(ray.direction);
      if (Math.abs(direction.z) < PARALLEL) return undefined;
      const t = (top - origin.z) / direction.z;
      if (!(t >= 0) || t >= maxDistance) return undefined;
      const at = origin.addScaled(direction, t);
      if (!insideLoops(loops, at.x, at.y)) return undefined;
      return { distance: t, normal: up.dot(ray.direction) > 0 ? up.negate() : up, water: false };
    },
  };
}

/** The element's surface when it is solid or a filled path; none otherwise. */
export function surfaceOf(element: PlanElement): RaySurface | undefined {
  if (element instanceof PathElement) return filledPathSurface(element);
  if (!(element instanceof PositionedElement) || !isEvaluatedSolid(element)) return undefined;
  if ("isSolid" in element && typeof element.isSolid === "function" && element.isSolid() === false) return undefined;
  const mesh = element.result("self")?.mesh;
  return mesh === undefined ? undefined : meshSurface(element, mesh, element.worldTransform(true));
}

/** The elements at any depth whose surfaces the index holds; the operands inside a boolean are its result's. */
export function* surfaceElements(elements: readonly PlanElement[]): Generator<PlanElement> {
  for (const element of elements) {
    yield element;
    if (!(element instanceof CsgNode)) yield* surfaceElements(element.children ?? []);
  }
}
