// Boxes: from the origin, centred, between corner ranges, and bars between
// two points; six flat quads with box texture coordinates.
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { BuilderMesh, type MeshOutput } from "./builder_mesh";

const SHORTEST_BAR = 1e-6;

/** The parallelepiped origin + s a + t b + u c (s, t, u in 0..1) for a right-handed a, b, c. */
function addParallelepiped(out: BuilderMesh, o: Vec3, a: Vec3, b: Vec3, c: Vec3): void {
  const n = (v: Vec3) => v.normalize();
  out.reserve(24, 12);
  const ab = a.add(b);
  out.quad(o, o.add(b), o.add(ab), o.add(a), n(c.negate()));
  out.quad(o.add(c), o.add(c).add(a), o.add(c).add(ab), o.add(c).add(b), n(c));
  out.quad(o, o.add(a), o.add(a).add(c), o.add(c), n(b.negate()));
  out.quad(o.add(b), o.add(b).add(c), o.add(ab).add(c), o.add(ab), n(b));
  out.quad(o, o.add(c), o.add(b).add(c), o.add(b), n(a.negate()));
  out.quad(o.add(a), o.add(ab), o.add(ab).add(c), o.add(a).add(c), n(a));
}

/** The box between two x, two y and two z values, each pair in any order. */
export function boxFromRanges(x0: number, x1: number, y0: number, y1: number, z0: number, z1: number, material?: Material, output?: MeshOutput): TriMesh {
  const out = new BuilderMesh(material, output);
  const o = new Vec3(Math.min(x0, x1), Math.min(y0, y1), Math.min(z0, z1));
  addParallelepiped(out, o, new Vec3(Math.abs(x1 - x0), 0, 0), new Vec3(0, Math.abs(y1 - y0), 0), new Vec3(0, 0, Math.abs(z1 - z0)));
  return out.mesh;
}

/** The box from (0, 0, 0) to (x, y, z). */
export function box(x: number, y: number, z: number, material?: Material, output?: MeshOutput): TriMesh {
  return boxFromRanges(0, x, 0, y, 0, z, material, output);
}

/** The box of size x, y, z about the origin, moved by the offset. */
export function centredBox(x: number, y: number, z: number, offset: Point3Like = { x: 0, y: 0, z: 0 }, material?: Material, output?: MeshOutput): TriMesh {
  return boxFromRanges(offset.x - x / 2, offset.x + x / 2, offset.y - y / 2, offset.y + y / 2, offset.z - z / 2, offset.z + z / 2, material, output);
}

/**
 * A box of width and height along the segment from p to q, centred on it; its
 * width axis horizontal (along y for a vertical bar). Undefined when the
 * segment is shorter than 1e-6.
 */
export function bar(p: Point3Like, q: Point3Like, width: number, height: number, material?: Material, output?: MeshOutput): TriMesh | undefined {
  const start = Vec3.from(p);
  const along = Vec3.from(q).sub(start);
  const length = along.length();
  if (!(length >= SHORTEST_BAR)) return undefined;
  const d = along.scale(1 / length);
  const horizontal = Math.hypot(d.x, d.y);
  const w = horizontal > 1e-9 ? new Vec3(-d.y / horizontal, d.x / horizontal, 0) : new Vec3(0, 1, 0);
  const h = d.cross(w).normalize();
  const out = new BuilderMesh(material, output);
  const a = along;
  const b = w.scale(Math.abs(width));
  const c = h.scale(Math.abs(height));
  addParallelepiped(out, start.sub(b.scale(0.5)).sub(c.scale(0.5)), a, b, c);
  return out.mesh;
}
