// Stitching two equally long vertex rings into a strip of triangles, with
// one triangle where a side has collapsed to a shared point.
import type { Point3Like } from "../../../platform/core/vec3";
import type { BuilderMesh } from "../builder_mesh";

const SAME = 1e-12;

function same(p: Point3Like, q: Point3Like): boolean {
  return Math.abs(p.x - q.x) <= SAME && Math.abs(p.y - q.y) <= SAME && Math.abs(p.z - q.z) <= SAME;
}

/**
 * For each neighbouring pair of the two lists two triangles (a_i, a_i+1, b_i+1)
 * and (a_i, b_i+1, b_i); a side whose two points coincide gives one triangle,
 * a quad whose both sides collapse none.
 */
export function stitchRings(out: BuilderMesh, a: readonly number[], b: readonly number[]): void {
  const at = (i: number) => out.mesh.position(i);
  for (let i = 0; i + 1 < a.length && i + 1 < b.length; i++) {
    const firstCollapsed = same(at(a[i]!), at(b[i]!));
    const secondCollapsed = same(at(a[i + 1]!), at(b[i + 1]!));
    if (firstCollapsed && secondCollapsed) continue;
    if (!secondCollapsed) out.triangle(a[i]!, a[i + 1]!, b[i + 1]!);
    else out.triangle(a[i]!, a[i + 1]!, b[i]!);
    if (!firstCollapsed && !secondCollapsed) out.triangle(a[i]!, b[i + 1]!, b[i]!);
  }
}
