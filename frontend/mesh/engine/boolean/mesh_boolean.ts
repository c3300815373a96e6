// The script booleans: "union", "subtract" and "intersect" of an operand
// list as a left fold of steps, with the minimal simplifier after a step that
// grew the mesh much, and at the end degenerate repair, duplicate removal,
// seam welding (the clipping cuts a triangle where its neighbour may stay
// whole) and the minimal simplifier.
import type { TriMesh } from "../../../render/mesh/tri_mesh";
import type { BooleanOperation } from "../../wire/mesh_request";
import { MeshRepair } from "../mesh_repair";
import { needsPostBooleanSimplification, Simplifier } from "../simplify";
import { WeldedMesh } from "../welded_mesh";
import { booleanStep, withAttributes, type BooleanOptions } from "./boolean_step";

function simplifiedMinimal(mesh: TriMesh): TriMesh {
  const welded = WeldedMesh.fromMesh(mesh);
  new Simplifier(welded, { mode: "minimal" }).simplify();
  return welded.toMesh();
}

function cleaned(mesh: TriMesh): TriMesh {
  const welded = WeldedMesh.fromMesh(mesh);
  const repair = new MeshRepair(welded);
  repair.repairDegenerate();
  repair.removeDuplicates();
  repair.weldSeams();
  new Simplifier(welded, { mode: "minimal" }).simplify();
  return welded.toMesh();
}

/** The operation over the list from left to right; null for an empty list (absent operands are skipped). */
export function meshBoolean(op: BooleanOperation, operands: readonly (TriMesh | null)[], options: BooleanOptions = {}): TriMesh | null {
  const meshes = operands.filter((m): m is TriMesh => m !== null);
  if (meshes.length === 0) return null;
  let result = meshes[0]!;
  for (const next of meshes.slice(1)) {
    const inputs = result.triangleCount + next.triangleCount;
    // Positions-only operands take attributes for the step; when both were, the result goes back, with the first's material.
    const material = result.isSingleMaterial() && next.isSingleMaterial() ? result.material() : undefined;
    result = booleanStep(op, withAttributes(result), withAttributes(next), options);
    if (material) result.toSingleMaterial(material);
    if (needsPostBooleanSimplification(result.triangleCount, inputs)) result = simplifiedMinimal(result);
  }
  return result.triangleCount > 0 ? cleaned(result) : result;
}
