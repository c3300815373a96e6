// The page's own script implementation of the mesh operations, as the client
// and the worker call it. It is not built into this page yet: every entry
// rejects, and the job service sends small jobs through the transport
// instead of computing them at once (the one switch is `built`).
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { ClassificationReport } from "../wire/classification_report";
import type { BooleanOperation } from "../wire/mesh_request";
import type { StructureOperation, StructureParameters } from "./mesh_messages";

export interface ScriptMeshEngine {
  /** Whether the implementation exists; small jobs run on the main thread only then. */
  readonly built: boolean;
  boolean(op: BooleanOperation, meshes: readonly (TriMesh | null)[], ph?: string): TriMesh | null;
  classify(mesh: TriMesh, searchSelfIntersections: boolean): ClassificationReport;
  structure(mesh: TriMesh, op: StructureOperation, parameters: StructureParameters): TriMesh;
}

export const SCRIPT_ENGINE_MISSING = "the script mesh engine is not built yet";

function missing(): never {
  throw new Error(SCRIPT_ENGINE_MISSING);
}

export const scriptMeshEngine: ScriptMeshEngine = {
  built: false,
  boolean: missing,
  classify: missing,
  structure: missing,
};
