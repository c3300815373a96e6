// Prisms: an outer loop with holes moved along a direction; bottom and top
// triangulated, one side quad per loop edge. Extrusion: a 2-D polygon raised
// along z.
import type { Point2Like } from "../../platform/core/vec2";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import { faceNormalInto } from "../../render/mesh/face_normal";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { signedArea } from "../../track/geometry/polygon_set";
import { BuilderMesh, TEXTURE_SCALE, type MeshOutput } from "./builder_mesh";
import { triangulatePlanarPolygon } from "./planar_triangulation";

const SMALLEST_AREA = 1e-12;
const FLAT_DIRECTION = 1e-9;

/** The vector area of a 3-D loop (half the sum of its edge cross products). */
function vectorArea(loop: readonly Vec3[]): Vec3 {
  // Summed as components, in the order (and so with the roundings) of adding each edge's cross product.
  let x = 0;
  let y = 0;
  let z = 0;
  for (let i = 0; i < loop.length; i++) {
    const a = loop[i]!;
    const b = loop[(i + 1) % loop.length]!;
    x += a.y * b.z - a.z * b.y;
    y += a.z * b.x - a.x * b.z;
    z += a.x * b.y - a.y * b.x;
  }
  return new Vec3(x * 0.5, y * 0.5, z * 0.5);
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
      const a = indices[flat.triangles[t]!]!;
      const b = indices[flat.triangles[t + 1]!]!;
      const c = indices[flat.triangles[t + 2]!]!;
      if (facing > 0) out.triangle(a, b, c);
      else out.triangle(a, c, b);
    }
  }
  for (const loop of [outerLoop, ...holeLoops]) {
    for (let i = 0; i < loop.length; i++) {
      const p = loop[i]!;
      const q = loop[(i + 1) % loop.length]!;
      if (p.distance(q) === 0) continue;
      // The mesh copies the corners: two scratch points serve every side.
      const high = RAISED_END;
      const low = RAISED_START;
      high.x = q.x + step.x;
      high.y = q.y + step.y;
      high.z = q.z + step.z;
      low.x = p.x + step.x;
      low.y = p.y + step.y;
      low.z = p.z + step.z;
      out.quad(p, q, high, low, faceNormalInto(p, q, high, SIDE_NORMAL) ? SIDE_NORMAL : normal);
    }
  }
  return out.mesh;
}

/** Scratch of `prism`'s side quads: the raised ends of an edge and the side's normal. */
const SIDE_NORMAL = { x: 0, y: 0, z: 0 };
const RAISED_START = { x: 0, y: 0, z: 0 };
const RAISED_END = { x: 0, y: 0, z: 0 };

/** A 2-D polygon (made counter-clockwise) with holes raised from z = 0 by the height. */
export function extrude(loop: readonly Point2Like[], height: number, holes: readonly (readonly Point2Like[])[] = [], material?: Material, output?: MeshOutput): TriMesh {
  const ccw = signedArea(loop) >= 0 ? loop : [...loop].reverse();
  const lift = (l: readonly Point2Like[]) => l.map((p) => new Vec3(p.x, p.y, 0));
  return prism(lift(ccw), holes.map(lift), Math.abs(height), new Vec3(0, 0, height >= 0 ? 1 : -1), material, output);
}
