// Solids under a roof of planes: over a rectangle, the top is the lowest of a
// set of planes z = a x + b y + c (a concave, piecewise planar surface), the
// bottom either a level floor or the same surface lowered by a thickness.
// Each plane's cell (where it is the lowest) is the rectangle clipped by the
// half-planes against the others, so the cells meet edge to edge; their
// shared corners are welded, and the outer edges become the side walls. The
// result is closed; an inward solid faces into itself (a cavity of a hollow
// body). Materials: top, bottom and one per rectangle side.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { BuilderMesh } from "../builders/builder_mesh";

/** The plane z = a x + b y + c. */
export interface RoofPlane {
  a: number;
  b: number;
  c: number;
}

export interface Rectangle {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
}

export interface SurfaceMaterials {
  top: Material;
  bottom: Material;
  /** The sides at y = y0, x = x1, y = y1 and x = x0. */
  sides: readonly [Material, Material, Material, Material];
}

export const planeHeight = (plane: RoofPlane, x: number, y: number): number => plane.a * x + plane.b * y + plane.c;

/** The lowest plane's height at (x, y). */
export function roofHeightAt(planes: readonly RoofPlane[], x: number, y: number): number {
  return Math.min(...planes.map((plane) => planeHeight(plane, x, y)));
}

/** Keeps the part of a convex polygon where a x + b y + c <= 0. */
function clipPolygon(polygon: readonly Vec2[], a: number, b: number, c: number): Vec2[] {
  const out: Vec2[] = [];
  for (let i = 0; i < polygon.length; i++) {
    const p = polygon[i]!;
    const q = polygon[(i + 1) % polygon.length]!;
    const fp = a * p.x + b * p.y + c;
    const fq = a * q.x + b * q.y + c;
    if (fp <= 0) out.push(p);
    if ((fp < 0 && fq > 0) || (fp > 0 && fq < 0)) {
      const s = fp / (fp - fq);
      out.push(new Vec2(p.x + s * (q.x - p.x), p.y + s * (q.y - p.y)));
    }
  }
  return out;
}

const WELD = 1e-6;

/** Every plane's cell over the rectangle (counter-clockwise, welded corners); cells without area are left out. */
function cells(rect: Rectangle, planes: readonly RoofPlane[]): { plane: RoofPlane; polygon: Vec2[] }[] {
  const welded = new Map<string, Vec2>();
  const weld = (p: Vec2) => {
    const key = `${Math.round(p.x / WELD)},${Math.round(p.y / WELD)}`;
    const known = welded.get(key);
    if (known !== undefined) return known;
    welded.set(key, p);
    return p;
  };
  const corners = [new Vec2(rect.x0, rect.y0), new Vec2(rect.x1, rect.y0), new Vec2(rect.x1, rect.y1), new Vec2(rect.x0, rect.y1)];
  const result: { plane: RoofPlane; polygon: Vec2[] }[] = [];
  // Equal planes make one cell.
  const distinct = planes.filter((plane, i) => planes.findIndex((other) => other.a === plane.a && other.b === plane.b && other.c === plane.c) === i);
  distinct.forEach((plane, i) => {
    let polygon = corners;
    distinct.forEach((other, j) => {
      if (j !== i && polygon.length > 0) polygon = clipPolygon(polygon, plane.a - other.a, plane.b - other.b, plane.c - other.c);
    });
    const points: Vec2[] = [];
    for (const p of polygon.map(weld)) if (points.at(-1) !== p && points[0] !== p) points.push(p);
    if (points.length < 3) return;
    let area = 0;
    for (let k = 0; k < points.length; k++) area += points[k]!.x * points[(k + 1) % points.length]!.y - points[(k + 1) % points.length]!.x * points[k]!.y;
    if (area > WELD) result.push({ plane, polygon: points });
  });
  return result;
}

/** Which side of the rectangle an outer edge lies on: 0 y0, 1 x1, 2 y1, 3 x0. */
function sideOf(rect: Rectangle, p: Vec2, q: Vec2): 0 | 1 | 2 | 3 {
  const mid = new Vec2((p.x + q.x) / 2, (p.y + q.y) / 2);
  const distances = [Math.abs(mid.y - rect.y0), Math.abs(mid.x - rect.x1), Math.abs(mid.y - rect.y1), Math.abs(mid.x - rect.x0)];
  return distances.indexOf(Math.min(...distances)) as 0 | 1 | 2 | 3;
}

export interface SolidUnderRoof {
  rect: Rectangle;
  /** The top surface: the lowest of these planes. */
  planes: readonly RoofPlane[];
  /** A level floor at this height, or the top lowered by `thickness`. */
  floor?: number;
  thickness?: number;
  materials: SurfaceMaterials;
  /** Faces into the solid: a cavity. */
  inward?: boolean;
}

/** The closed solid; none when the top does not lie above the bottom everywhere. */
export function solidUnderRoof(solid: SolidUnderRoof, out = new BuilderMesh(solid.materials.top)): TriMesh | undefined {
  const parts = cells(solid.rect, solid.planes);
  const bottomAt = (plane: RoofPlane, p: Vec2) => (solid.floor !== undefined ? solid.floor : planeHeight(plane, p.x, p.y) - (solid.thickness ?? 0));
  for (const { plane, polygon } of parts) for (const p of polygon) if (!(planeHeight(plane, p.x, p.y) - bottomAt(plane, p) > WELD)) return undefined;
  if (parts.length === 0) return undefined;
  const material = (m: Material) => out.addMaterial(m);
  const top = material(solid.materials.top);
  const bottom = material(solid.materials.bottom);
  const sides = solid.materials.sides.map(material);
  const face = (points: readonly Vec3[], index: number) => {
    const ordered = solid.inward ? [...points].reverse() : points;
    const normal = ordered[1]!.sub(ordered[0]!).cross(ordered[2]!.sub(ordered[0]!)).normalize();
    const at = ordered.map((p) => out.vertex(p, normal, undefined, index));
    for (let k = 1; k + 1 < at.length; k++) out.triangle(at[0]!, at[k]!, at[k + 1]!);
  };
  const edges = new Map<Vec2, Vec2[]>();
  for (const { plane, polygon } of parts) {
    face(polygon.map((p) => new Vec3(p.x, p.y, planeHeight(plane, p.x, p.y))), top);
    if (solid.floor === undefined) face([...polygon].reverse().map((p) => new Vec3(p.x, p.y, bottomAt(plane, p))), bottom);
    polygon.forEach((p, k) => {
      const q = polygon[(k + 1) % polygon.length]!;
      edges.set(p, [...(edges.get(p) ?? []), q]);
    });
  }
  const height = (p: Vec2) => roofHeightAt(solid.planes, p.x, p.y);
  const outer: [Vec2, Vec2][] = [];
  for (const [p, ends] of edges) for (const q of ends) if (!(edges.get(q) ?? []).includes(p)) outer.push([p, q]);
  for (const [p, q] of outer) {
    const low = (r: Vec2) => (solid.floor !== undefined ? solid.floor : height(r) - (solid.thickness ?? 0));
    face([new Vec3(p.x, p.y, low(p)), new Vec3(q.x, q.y, low(q)), new Vec3(q.x, q.y, height(q)), new Vec3(p.x, p.y, height(p))], sides[sideOf(solid.rect, p, q)]!);
  }
  if (solid.floor !== undefined) {
    // The level floor: a fan about the rectangle's centre over the outer edges.
    const centre = new Vec3((solid.rect.x0 + solid.rect.x1) / 2, (solid.rect.y0 + solid.rect.y1) / 2, solid.floor);
    for (const [p, q] of outer) face([centre, new Vec3(q.x, q.y, solid.floor), new Vec3(p.x, p.y, solid.floor)], bottom);
  }
  return out.mesh;
}
