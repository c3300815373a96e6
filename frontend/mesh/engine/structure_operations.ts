// The ten structure operations: each welds the mesh, runs its repair or
// simplifier and turns the structure back into a mesh.
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { StructureOperation, StructureParameters } from "../client/mesh_messages";
import { simplifyLossy } from "./lossy_simplify";
import { MeshRepair } from "./mesh_repair";
import type { MeshScratch } from "./mesh_scratch";
import { Simplifier } from "./simplify";
import { WeldedMesh } from "./welded_mesh";

/** `scratch`: the working arrays of the call (its owner has begun the call). */
export function runStructureOperation(mesh: TriMesh, op: StructureOperation, parameters: StructureParameters = {}, scratch?: MeshScratch): TriMesh {
  const welded = WeldedMesh.fromMesh(mesh, scratch ? { scratch } : {});
  const repair = new MeshRepair(welded);
  switch (op) {
    case "fillHoles":
      repair.fillHoles();
      break;
    case "fixWinding":
      repair.propagateOrientation();
      repair.orientShells();
      break;
    case "weldSeams":
      repair.weldSeams();
      break;
    case "fixNonManifold":
      repair.removeDuplicatesOnNonManifoldEdges();
      break;
    case "removeDuplicates":
      repair.removeDuplicates();
      break;
    case "removeDegenerate":
      repair.repairDegenerate();
      break;
    case "repairAll":
      repair.repairAll();
      break;
    case "simplify":
      new Simplifier(welded).simplify();
      break;
    case "simplifyMinimal":
      new Simplifier(welded, { mode: "minimal" }).simplify();
      break;
    case "simplifyLossy":
      simplifyLossy(welded, {
        ...(parameters.target !== undefined ? { target: parameters.target } : {}),
        ...(parameters.maxerr !== undefined ? { maxError: parameters.maxerr } : {}),
      });
      break;
  }
  return welded.toMesh();
}
