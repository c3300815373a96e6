// The self-intersection resolution of the closing repair: a mesh whose
// triangles cross one another is untangled by a boolean union, of its
// oriented components when it has several, else of the oriented mesh with a
// copy of itself under the winding rule; each attempt is filled and accepted
// only when it is clean and crosses itself less than the input.
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import { isOrientable, selfIntersectionPairs } from "../analysis";
import { MeshRepair } from "../mesh_repair";
import { separateComponents } from "../separate_components";
import { isMisoriented, shells } from "../shells";
import { WeldedMesh } from "../welded_mesh";
import { meshBoolean } from "./mesh_boolean";

function oriented(mesh: TriMesh): TriMesh {
  const welded = WeldedMesh.fromMesh(mesh);
  const repair = new MeshRepair(welded);
  repair.propagateOrientation();
  repair.orientShells();
  return welded.toMesh();
}

/** The attempt filled by the hole filler, when it is accepted against the input's crossing count. */
function acceptedFill(attempt: TriMesh | null, crossings: number): TriMesh | undefined {
  if (attempt === null || attempt.triangleCount === 0) return undefined;
  const welded = WeldedMesh.fromMesh(attempt);
  const repair = new MeshRepair(welded);
  repair.fillHoles();
  if (welded.liveCount === 0 || repair.hasUncoveredStretch()) return undefined;
  if (shells(welded).some((shell) => shell.thin || isMisoriented(shell)) || !isOrientable(welded)) return undefined;
  if (selfIntersectionPairs(welded, crossings).length >= crossings) return undefined;
  return welded.toMesh();
}

/** The mesh untangled, or the mesh itself when it does not cross itself or no attempt is accepted. */
export function resolveSelfIntersections(mesh: TriMesh): TriMesh {
  const crossings = selfIntersectionPairs(WeldedMesh.fromMesh(mesh)).length;
  if (crossings === 0) return mesh;
  const parts = separateComponents(mesh);
  if (parts.length > 1) {
    const united = acceptedFill(meshBoolean("union", parts.map(oriented)), crossings);
    if (united) return united;
  }
  const whole = oriented(mesh);
  return acceptedFill(meshBoolean("union", [whole, whole.clone()], { insideMode: "winding" }), crossings) ?? mesh;
}
