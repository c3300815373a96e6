// The page's own script implementation of the mesh operations, as the client
// and the worker call it: the analysis behind "classify" and the ten
// structure operations. Its boolean operations are not built into this page
// yet: they reject, and the job service sends small boolean jobs through the
// transport instead of computing them at once (the one switch is `built`).
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { analyse } from "../engine/analysis";
import { runStructureOperation } from "../engine/structure_operations";
import { WeldedMesh } from "../engine/welded_mesh";
import type { ClassificationReport } from "../wire/classification_report";
import type { BooleanOperation } from "../wire/mesh_request";
import type { StructureOperation, StructureParameters } from "./mesh_messages";

export interface ScriptMeshEngine {
  /** Whether the boolean operations exist; small boolean jobs run on the main thread only then. */
  readonly built: boolean;
  boolean(op: BooleanOperation, meshes: readonly (TriMesh | null)[], ph?: string): TriMesh | null;
  classify(mesh: TriMesh, searchSelfIntersections: boolean): ClassificationReport;
  structure(mesh: TriMesh, op: StructureOperation, parameters: StructureParameters): TriMesh;
}

export const SCRIPT_ENGINE_MISSING = "the script mesh engine is not built yet";

export const scriptMeshEngine: ScriptMeshEngine = {
  built: false,
  boolean: () => {
    throw new Error(SCRIPT_ENGINE_MISSING);
  },
  classify: (mesh, searchSelfIntersections) => analyse(WeldedMesh.fromMesh(mesh), searchSelfIntersections),
  structure: runStructureOperation,
};
