// The page's own script implementation of the mesh operations, as the client
// and the worker call it: the booleans, the analysis behind "classify" and the
// ten structure operations.
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { analyse } from "../engine/analysis";
import { meshBoolean } from "../engine/boolean/mesh_boolean";
import { MeshScratch } from "../engine/mesh_scratch";
import { runStructureOperation } from "../engine/structure_operations";
import { WeldedMesh } from "../engine/welded_mesh";
import type { ClassificationReport } from "../wire/classification_report";
import type { BooleanOperation } from "../wire/mesh_request";
import type { StructureOperation, StructureParameters } from "./mesh_messages";

export interface ScriptMeshEngine {
  /** `ph`: the plane handling ("auto" or "polygon" resolve coplanar faces, the default "auto"). */
  boolean(op: BooleanOperation, meshes: readonly (TriMesh | null)[], ph?: string): TriMesh | null;
  classify(mesh: TriMesh, searchSelfIntersections: boolean): ClassificationReport;
  structure(mesh: TriMesh, op: StructureOperation, parameters: StructureParameters): TriMesh;
}

/**
 * A script engine whose calls take their working arrays from one scratch
 * buffer kept between calls, up to `keptBytes` (0: fresh arrays every call).
 * The mesh worker owns one that keeps its buffer: repeated operations on large
 * meshes then write into pages already touched instead of fresh ones.
 */
export function createScriptMeshEngine(keptBytes = 0): ScriptMeshEngine {
  const scratch = new MeshScratch(keptBytes);
  return {
    boolean: (op, meshes, ph) => meshBoolean(op, meshes, { planeHandling: ph ?? "auto" }),
    classify: (mesh, searchSelfIntersections) => {
      scratch.begin();
      return analyse(WeldedMesh.fromMesh(mesh, { scratch }), searchSelfIntersections);
    },
    structure: (mesh, op, parameters) => {
      scratch.begin();
      return runStructureOperation(mesh, op, parameters, scratch);
    },
  };
}

/** The engine of the page's main thread: it keeps no buffer between calls. */
export const scriptMeshEngine: ScriptMeshEngine = createScriptMeshEngine();

/** What the mesh worker's engine keeps between calls: enough for the working arrays of a mesh of about a million triangles. */
export const WORKER_SCRATCH_BYTES = 256 * 2 ** 20;
