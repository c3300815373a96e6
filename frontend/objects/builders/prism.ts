// Prisms: an outer loop with holes moved along a direction; bottom and top
// triangulated, one side quad per loop edge. Extrusion: a 2-D polygon raised
// along z.
import type { Point2Like } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import { faceNormal } from "../../render/mesh/face_normal";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { signedArea } from "../../track/geometry/polygon_set";
import { BuilderMesh, TEXTURE_SCALE, type MeshOutput } from "./builder_mesh";
import { triangulatePlanarPolygon } from "./planar_triangulation";

const SMALLEST_AREA = 1e-12;
const FLAT_DIRECTION = 1e-9;

/** The vector area of a 3-D loop (half the sum of its edge cross products). */
function vectorArea(loop: readonly Vec3[]): Vec3 {
  let sum = new Vec3();
  for (let i = 0; i < loop.length; i++) sum = sum.add(loop[i]!.cross(loop[(i + 1) % loop.length]!));
  return sum.scale(0.5);
}

/**
 * The prism of the outer loop with its holes moved by `direction` times
 * `depth`; empty for fewer than 3 points, a loop area below 1e-12 or a
 * direction within 1e-9 of the loop plane. Holes turn against the outer loop.
 */
export function prism(
  outer: readonly Point3Like[],
  holes: readonly (readonly Point3Like[])[],
  depth: number,
  direction: Point3Like,
  material?: Material,
  output?: MeshOutput,
): TriMesh {
  const out = new BuilderMesh(material, output);
  const base = outer.map(Vec3.from);
  if (base.length < 3) return out.mesh;
  const area = vectorArea(base);
  const along = Vec3.from(direction).normalize();
  if (area.length() < SMALLEST_AREA || !(Math.abs(area.normalize().dot(along)) > FLAT_DIRECTION)) return out.mesh;
  const step = along.scale(depth);
  // The bottom faces against the step: orient the outer loop so that its area points along the step.
  const outerLoop = area.dot(step) >= 0 ? base : [...base].reverse();
  const normal = vectorArea(outerLoop).normalize();
  const holeLoops = holes.map((h) => h.map(Vec3.from)).filter((h) => h.length >= 3).map((h) => (vectorArea(h).dot(normal) > 0 ? [...h].reverse() : h));
  const u = outerLoop[1]!.sub(outerLoop[0]!).normalize();
  const v = normal.cross(u);
  const flat = triangulatePlanarPolygon(outerLoop, holeLoops, normal);
  const sides = holeLoops.reduce((sum, loop) => sum + loop.length, outerLoop.length);
  out.reserve(2 * flat.points.length + 4 * sides, (2 * flat.triangles.length) / 3 + 2 * sides);
  // The mesh copies each corner: one scratch position and pair serve every cap corner.
  const corner = { x: 0, y: 0, z: 0 };
  const uv = { x: 0, y: 0 };
  for (const [shift, facing] of [
    [new Vec3(), -1],
    [step, 1],
  ] as const) {
    const n = normal.scale(facing);
    const indices = flat.points.map((p) => {
      corner.x = p.x + shift.x;
      corner.y = p.y + shift.y;
      corner.z = p.z + shift.z;
      uv.x = out.repeat ? p.dot(u) * TEXTURE_SCALE : 0;
      uv.y = out.repeat ? p.dot(v) * TEXTURE_SCALE : 0;
      return out.vertex(corner, n, uv);
    });
    for (let t = 0; t + 2 < flat.triangles.length; t += 3) {
      const [a, b, c] = [indices[flat.triangles[t]!]!, indices[flat.triangles[t + 1]!]!, indices[flat.triangles[t + 2]!]!];
      if (facing > 0) out.triangle(a, b, c);
      else out.triangle(a, c, b);
    }
  }
  for (const loop of [outerLoop, ...holeLoops]) {
    for (let i = 0; i < loop.length; i++) {
      const p = loop[i]!;
      const q = loop[(i + 1) % loop.length]!;
      if (p.distance(q) === 0) continue;
      const sideNormal = faceNormal(p, q, q.add(step)) ?? normal;
      out.quad(p, q, q.add(step), p.add(step), sideNormal);
    }
  }
  return out.mesh;
}

/** A 2-D polygon (made counter-clockwise) with holes raised from z = 0 by the height. */
export function extrude(loop: readonly Point2Like[], height: number, holes: readonly (readonly Point2Like[])[] = [], material?: Material, output?: MeshOutput): TriMesh {
  const ccw = signedArea(loop) >= 0 ? loop : [...loop].reverse();
  const lift = (l: readonly Point2Like[]) => l.map((p) => new Vec3(p.x, p.y, 0));
  return prism(lift(ccw), holes.map(lift), Math.abs(height), new Vec3(0, 0, height >= 0 ? 1 : -1), material, output);
}
