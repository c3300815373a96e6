// The closing repair of a mesh: the hole filler, then, when that does not
// give a solid, a second round with the minimal simplifier guarded by the
// volume, and finally the self-intersection resolution.
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { volumeAndArea } from "./analysis";
import { resolveSelfIntersections } from "./boolean/self_intersection";
import { MeshRepair } from "./mesh_repair";
import { Simplifier } from "./simplify";
import { WeldedMesh } from "./welded_mesh";

/** Resolves self-intersections of a mesh; answers the mesh itself when it cannot. */
export type SelfIntersectionResolver = (mesh: TriMesh) => TriMesh;

export function isSolidMesh(mesh: TriMesh): boolean {
  return new MeshRepair(WeldedMesh.fromMesh(mesh)).isSolid();
}

/** A solid version of the mesh, or undefined when none was found. */
export function closingRepair(mesh: TriMesh, resolve: SelfIntersectionResolver = resolveSelfIntersections): TriMesh | undefined {
  if (mesh.triangleCount === 0) return undefined;
  const welded = WeldedMesh.fromMesh(mesh);
  const repair = new MeshRepair(welded);
  repair.fillHoles();
  if (repair.isSolid()) return welded.toMesh();
  if (isSolidMesh(mesh)) return mesh;
  let remembered: { mesh: TriMesh; volume: number } | undefined;
  if (!repair.hasUncoveredStretch()) remembered = { mesh: welded.toMesh(), volume: Math.abs(volumeAndArea(welded).volume) };
  repair.removeDuplicates();
  repair.fillHoles();
  new Simplifier(welded, { mode: "minimal" }).simplify();
  repair.removeDuplicates();
  repair.fillHoles();
  let result = welded.toMesh();
  let solid = repair.isSolid();
  if (remembered) {
    const volume = Math.abs(volumeAndArea(welded).volume);
    if (Math.abs(volume - remembered.volume) > Math.max(0.02 * remembered.volume, 1e-9)) {
      result = remembered.mesh;
      solid = isSolidMesh(result);
    }
  }
  if (solid) return result;
  const resolved = resolve(result);
  return resolved !== result && isSolidMesh(resolved) ? resolved : undefined;
}
