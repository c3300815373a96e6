// The pyramid frustum: a rectangular base, a smaller rectangle centred over it
// and four slanted sides; with a point top a pyramid, with a line top a wedge.
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { Material } from "../../render/materials/material";
import { faceNormal } from "../../render/mesh/face_normal";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { BuilderMesh, TEXTURE_SCALE, type MeshOutput } from "./builder_mesh";

function rectangle(width: number, depth: number, z: number): Vec3[] {
  const x = Math.abs(width) / 2;
  const y = Math.abs(depth) / 2;
  return [new Vec3(-x, -y, z), new Vec3(x, -y, z), new Vec3(x, y, z), new Vec3(-x, y, z)];
}

/** A slanted triangle: planar millimetre coordinates for repeating materials, else (0,0), (1,0), (0.5,1). */
function addSlantedTriangle(out: BuilderMesh, p: Vec3, q: Vec3, r: Vec3): void {
  const normal = faceNormal(p, q, r);
  if (normal === undefined) return;
  const u = q.sub(p).normalize();
  const v = normal.cross(u);
  const uv = (s: Vec3, fallback: Vec2) => (out.repeat ? new Vec2(s.dot(u) * TEXTURE_SCALE, s.dot(v) * TEXTURE_SCALE) : fallback);
  out.triangle(out.vertex(p, normal, uv(p, new Vec2(0, 0))), out.vertex(q, normal, uv(q, new Vec2(1, 0))), out.vertex(r, normal, uv(r, new Vec2(0.5, 1))));
}

/**
 * Base a x b at z = 0 about the origin, top c x d centred over it at z = e;
 * only the base quad when e <= 0.
 */
export function pyramidFrustum(a: number, b: number, c: number, d: number, e: number, material?: Material, output?: MeshOutput): TriMesh {
  const out = new BuilderMesh(material, output);
  const base = rectangle(a, b, 0);
  out.quad(base[0]!, base[3]!, base[2]!, base[1]!, new Vec3(0, 0, -1));
  if (!(e > 0)) return out.mesh;
  const top = rectangle(c, d, e);
  if (Math.abs(c) > 0 && Math.abs(d) > 0) out.quad(top[0]!, top[1]!, top[2]!, top[3]!, new Vec3(0, 0, 1));
  for (let i = 0; i < 4; i++) {
    const j = (i + 1) % 4;
    addSlantedTriangle(out, base[i]!, base[j]!, top[j]!);
    if (!top[i]!.equals(top[j]!)) addSlantedTriangle(out, base[i]!, top[j]!, top[i]!);
  }
  return out.mesh;
}
