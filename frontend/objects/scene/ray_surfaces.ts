// What the scene ray index asks of each element it holds: its world bounds
// (written into the index's box array) and its nearest hit along a ray within a distance (distance, normal and
// whether the surface is water). A solid answers from its mesh in world
// coordinates through a triangle ray caster; a filled path from its flat
// top, under the even-odd rule.
import { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { isVisibleColor } from "../../document/drawing/drawing_data";
import { PathElement } from "../../document/drawing/path_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { poseMatrixInto } from "../../document/elements/pose_matrix";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { TriangleRayCaster } from "../../track/geometry/triangle_ray_caster";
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
  nearest(ray: Ray, maxDistance: number): RayHit | undefined;
}

const PARALLEL = 1e-12;
const WATER_PROGRAMS: ReadonlySet<string> = new Set(["water", "waterTransparent"]);

/** The mesh's triangles in world coordinates as a ray caster, with a water flag per triangle. */
function worldTriangles(mesh: TriMesh, world: Mat4): { caster: TriangleRayCaster; water: Uint8Array } {
  const count = mesh.triangleCount;
  const corners = new Float64Array(9 * count);
  const water = new Uint8Array(count);
  const positions = Array.from({ length: mesh.vertexCount }, (_, i) => world.applyToPoint(mesh.position(i)));
  const triangles = mesh.readTriangles();
  for (let t = 0; t < count; t++) {
    for (let k = 0; k < 3; k++) {
      const p = positions[triangles[3 * t + k]!]!;
      corners[9 * t + 3 * k] = p.x;
      corners[9 * t + 3 * k + 1] = p.y;
      corners[9 * t + 3 * k + 2] = p.z;
    }
    const program = mesh.materials.get(mesh.triangleMaterial(t))?.program?.name;
    water[t] = program !== undefined && WATER_PROGRAMS.has(program) ? 1 : 0;
  }
  return { caster: new TriangleRayCaster(corners), water };
}

/**
 * Writes the box of the eight corners of `local` mapped by the matrix `m` (as `Mat4.m`) at
 * `boxes[at .. at + 6]` (lower x y z, upper x y z): the corners as
 * `applyToPoint` maps them, without a vector per corner (the index reads one
 * box per solid of the model).
 */
function cornersBoxInto(local: Box3, m: Float64Array, boxes: Float64Array, at: number): void {
  const { x: x0, y: y0, z: z0 } = local.lower;
  const { x: x1, y: y1, z: z1 } = local.upper;
  let lx = Infinity, ly = Infinity, lz = Infinity, ux = -Infinity, uy = -Infinity, uz = -Infinity;
  for (let i = 0; i < 8; i++) {
    const px = i & 4 ? x1 : x0, py = i & 2 ? y1 : y0, pz = i & 1 ? z1 : z0;
    let x = m[0]! * px + m[4]! * py + m[8]! * pz + m[12]!;
    let y = m[1]! * px + m[5]! * py + m[9]! * pz + m[13]!;
    let z = m[2]! * px + m[6]! * py + m[10]! * pz + m[14]!;
    const w = m[3]! * px + m[7]! * py + m[11]! * pz + m[15]!;
    if (w !== 1 && w !== 0) {
      x /= w;
      y /= w;
      z /= w;
    }
    if (x < lx) lx = x;
    if (y < ly) ly = y;
    if (z < lz) lz = z;
    if (x > ux) ux = x;
    if (y > uy) uy = y;
    if (z > uz) uz = z;
  }
  boxes[at] = lx;
  boxes[at + 1] = ly;
  boxes[at + 2] = lz;
  boxes[at + 3] = ux;
  boxes[at + 4] = uy;
  boxes[at + 5] = uz;
}

/**
 * A solid's mesh in world coordinates. Its world transform and triangles are
 * made when a ray first reaches its bounds (most elements are never asked);
 * the index is dropped on every change, so the element has not moved since.
 */
class MeshSurface implements RaySurface {
  private made: { caster: TriangleRayCaster; water: Uint8Array } | undefined;

  constructor(
    readonly element: PositionedElement,
    private readonly mesh: TriMesh,
  ) {}

  nearest(ray: Ray, maxDistance: number): RayHit | undefined {
    const { caster, water } = (this.made ??= worldTriangles(this.mesh, this.element.worldTransform(true)));
    const hit = caster.nearest(ray, maxDistance);
    if (hit === undefined) return undefined;
    return { distance: hit.t, normal: caster.normal(hit.index, ray.direction), water: water[hit.index] === 1 };
  }
}

/**
 * A solid's mesh as a ray surface, its world bounds written at `boxes[at .. at + 6]`;
 * a top-level element's pose frame goes into the 16 numbers of `scratch` rather than a new matrix.
 */
function meshSurface(element: PositionedElement, mesh: TriMesh, boxes: Float64Array, at: number, scratch: Float64Array): RaySurface | undefined {
  if (mesh.triangleCount === 0) return undefined;
  let world: Float64Array;
  if (element.positionedParent() === undefined) {
    poseMatrixInto(element.pose, scratch);
    world = scratch;
  } else world = element.worldTransform(true).m;
  cornersBoxInto(mesh.bounds(), world, boxes, at);
  return new MeshSurface(element, mesh);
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

/** A path with a visible fill (or a thickness) as its flat top in the element frame, its world bounds written at `boxes[at .. at + 6]`. */
function filledPathSurface(element: PathElement, boxes: Float64Array, at: number): RaySurface | undefined {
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
  boxes.set([bounds.lower.x, bounds.lower.y, bounds.lower.z, bounds.upper.x, bounds.upper.y, bounds.upper.z], at);
  const up = world.applyToDirection(new Vec3(0, 0, 1)).normalize();
  return {
    element,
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

/**
 * The element's surface when it is solid or a filled path, its world bounds
 * written at `boxes[at .. at + 6]` (lower x y z, upper x y z); none otherwise.
 * `scratch` (16 numbers) holds a frame while the bounds are made.
 */
export function surfaceOf(element: PlanElement, boxes: Float64Array, at: number, scratch: Float64Array): RaySurface | undefined {
  if (element instanceof PathElement) return filledPathSurface(element, boxes, at);
  if (!(element instanceof PositionedElement) || !isEvaluatedSolid(element)) return undefined;
  if ("isSolid" in element && typeof element.isSolid === "function" && element.isSolid() === false) return undefined;
  const mesh = element.result("self")?.mesh;
  return mesh === undefined ? undefined : meshSurface(element, mesh, boxes, at, scratch);
}

/** The elements at any depth whose surfaces the index holds, into `out`; the operands inside a boolean are its result's. */
export function surfaceElements(elements: readonly PlanElement[], out: PlanElement[] = []): PlanElement[] {
  for (const element of elements) {
    out.push(element);
    if (!(element instanceof CsgNode) && element.children !== undefined) surfaceElements(element.children, out);
  }
  return out;
}
