// Test support: the mesh library's classification of a builder's mesh, run
// by its WebAssembly module in node.
import { loadTestModule } from "../../../mesh/testing/tessel_wasm";
import { reportFromLongKey, type ClassificationReport } from "../../../mesh/wire/classification_report";
import { classifyHeader, writeMeshRequest } from "../../../mesh/wire/mesh_request";
import type { TesselModule } from "../../../mesh/wasm/tessel_module";
import { toPlainMesh } from "../../../render/mesh/plain_mesh";
import type { TriMesh } from "../../../render/mesh/tri_mesh";

let module: Promise<TesselModule> | undefined;

/** The report of the mesh, self-intersections searched. */
export async function classifyMesh(mesh: TriMesh): Promise<ClassificationReport> {
  module ??= loadTestModule();
  const reply = (await module).run(writeMeshRequest(classifyHeader(true), [toPlainMesh(mesh)]));
  return reportFromLongKey(new TextDecoder().decode(reply));
}
