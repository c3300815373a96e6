// Polyhedra from points and index faces scaled to a target size: each face
// oriented away from the origin and fanned; the icosahedron and its dual, the
// dodecahedron.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { BuilderMesh, TEXTURE_SCALE, type MeshOutput } from "./builder_mesh";

const SHORTEST_EDGE = 1e-9;

export interface PolyhedronShape {
  points: readonly Point3Like[];
  /** Index lists of the faces' corners, in order around each face. */
  faces: readonly (readonly number[])[];
}

/** The length of the first face edge longer than 1e-9, in face order. */
function firstEdgeLength(shape: PolyhedronShape): number | undefined {
  for (const face of shape.faces) {
    for (let i = 0; i < face.length; i++) {
      const p = shape.points[face[i]!];
      const q = shape.points[face[(i + 1) % face.length]!];
      if (!p || !q) continue;
      const length = Vec3.from(p).distance(q);
      if (length > SHORTEST_EDGE) return length;
    }
  }
  return undefined;
}

/**
 * The polyhedron scaled so that its first edge gets the size; texture
 * coordinates by each face's dominant plane: millimetres x 0.001 for repeating
 * materials, else the face's bounds mapped to 0..0.1.
 */
export function polyhedron(shape: PolyhedronShape, size: number, material?: Material, output?: MeshOutput): TriMesh {
  const out = new BuilderMesh(material, output);
  const edge = firstEdgeLength(shape);
  if (edge === undefined) return out.mesh;
  const scale = size / edge;
  const points = shape.points.map((p) => Vec3.from(p).scale(scale));
  for (const face of shape.faces) {
    let corners = face.map((i) => points[i]).filter((p): p is Vec3 => p !== undefined);
    if (corners.length < 3) continue;
    const centre = corners.reduce((sum, p) => sum.add(p), new Vec3()).scale(1 / corners.length);
    let normal = new Vec3();
    for (let i = 0; i < corners.length; i++) normal = normal.add(corners[i]!.cross(corners[(i + 1) % corners.length]!));
    if (normal.dot(centre) < 0) {
      corners = [...corners].reverse();
      normal = normal.negate();
    }
    normal = normal.normalize();
    const dominant = Math.abs(normal.z) >= Math.abs(normal.x) && Math.abs(normal.z) >= Math.abs(normal.y) ? 2 : Math.abs(normal.y) >= Math.abs(normal.x) ? 1 : 0;
    const plane = (p: Vec3) => (dominant === 0 ? new Vec2(p.y, p.z) : dominant === 1 ? new Vec2(p.x, p.z) : new Vec2(p.x, p.y));
    const flat = corners.map(plane);
    const lowX = Math.min(...flat.map((p) => p.x));
    const lowY = Math.min(...flat.map((p) => p.y));
    const spanX = Math.max(...flat.map((p) => p.x)) - lowX || 1;
    const spanY = Math.max(...flat.map((p) => p.y)) - lowY || 1;
    const uv = (p: Vec2) => (out.repeat ? p.scale(TEXTURE_SCALE) : new Vec2(((p.x - lowX) / spanX) * 0.1, ((p.y - lowY) / spanY) * 0.1));
    const indices = corners.map((p, k) => out.vertex(p, normal, uv(flat[k]!)));
    for (let k = 1; k + 1 < indices.length; k++) out.triangle(indices[0]!, indices[k]!, indices[k + 1]!);
  }
  return out.mesh;
}

const PHI = (1 + Math.sqrt(5)) / 2;

/** The 12 points (±1, ±phi, 0), (0, ±1, ±phi), (±phi, 0, ±1) and the 20 triangles of edge length 2 among them. */
export function icosahedronShape(): PolyhedronShape {
  const points: Vec3[] = [];
  for (const s of [-1, 1]) for (const t of [-1, 1]) points.push(new Vec3(s, t * PHI, 0), new Vec3(0, s, t * PHI), new Vec3(t * PHI, 0, s));
  const neighbours = (i: number, j: number) => Math.abs(points[i]!.distance(points[j]!) - 2) < 1e-9;
  const faces: number[][] = [];
  for (let a = 0; a < 12; a++) for (let b = a + 1; b < 12; b++) for (let c = b + 1; c < 12; c++) if (neighbours(a, b) && neighbours(b, c) && neighbours(a, c)) faces.push([a, b, c]);
  return { points, faces };
}

/** The dual of the icosahedron: its face centres, ordered by angle around each of its vertices. */
export function dodecahedronShape(): PolyhedronShape {
  const ico = icosahedronShape();
  const points = ico.faces.map((f) => f.reduce((sum, i) => sum.add(ico.points[i]!), new Vec3()).scale(1 / 3));
  const faces = ico.points.map((vertex, v) => {
    const axis = Vec3.from(vertex).normalize();
    const around = ico.faces.map((f, k) => [f, k] as const).filter(([f]) => f.includes(v)).map(([, k]) => k);
    const u = points[around[0]!]!.sub(axis.scale(points[around[0]!]!.dot(axis))).normalize();
    const w = axis.cross(u);
    const angle = (k: number) => Math.atan2(points[k]!.dot(w), points[k]!.dot(u));
    return around.sort((a, b) => angle(a) - angle(b));
  });
  return { points, faces };
}
