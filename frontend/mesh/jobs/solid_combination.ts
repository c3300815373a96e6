// The solid combination through the job service: operands in three lists
// (union, intersect, subtract). The base is the union of the union list, the
// subtrahend the union of the subtract list (both run at the same time, under
// the caller's key with ":a" and ":s"); the base is then intersected with each
// intersect operand in turn (":i" and the index) and the subtrahend taken
// away (":sub"). A step that gives no result keeps its input; a cancelled step
// ends the combination with no result. A new combination under the same key
// cancels the steps of the earlier one, whatever step it had reached, and a
// combination its caller no longer wants submits no further step.
import { TriMesh } from "../../render/mesh/tri_mesh";
import type { BooleanOperation } from "../wire/mesh_request";

export interface SolidOperandLists {
  union: readonly (TriMesh | null | undefined)[];
  intersect: readonly (TriMesh | null | undefined)[];
  subtract: readonly (TriMesh | null | undefined)[];
}

/** The part of the job service the combination uses. */
export interface CombinationJobs {
  submit(owner: string, key: string, operation: BooleanOperation, operands: readonly (TriMesh | null)[], options?: { onCancel?: () => void }): Promise<TriMesh | null>;
  /** Cancels the owner's queued and running jobs whose key begins with the prefix (absent: nothing to cancel). */
  cancelKeysStartingWith?(owner: string, prefix: string): void;
}

const CANCELLED = Symbol("cancelled");

function present(meshes: readonly (TriMesh | null | undefined)[]): TriMesh[] {
  return meshes.filter((mesh): mesh is TriMesh => mesh !== null && mesh !== undefined && mesh.triangleCount > 0);
}

/** The combined mesh; null when a step was cancelled or the caller stopped wanting it (`wanted` false before a step). */
export async function combineSolids(jobs: CombinationJobs, owner: string, key: string, lists: SolidOperandLists, wanted: () => boolean = () => true): Promise<TriMesh | null> {
  jobs.cancelKeysStartingWith?.(owner, key + ":");
  const step = (suffix: string, operation: BooleanOperation, operands: TriMesh[], input: TriMesh): Promise<TriMesh | typeof CANCELLED> => {
    if (!wanted()) return Promise.resolve(CANCELLED);
    let cancelled = false;
    return jobs.submit(owner, key + suffix, operation, operands, { onCancel: () => (cancelled = true) }).then((mesh) => (cancelled ? CANCELLED : (mesh ?? input)));
  };
  const unite = (suffix: string, operands: TriMesh[]): Promise<TriMesh | typeof CANCELLED> | TriMesh =>
    operands.length === 0 ? new TriMesh(true) : operands.length === 1 ? operands[0]! : step(suffix, "union", operands, operands[0]!);
  const subtract = present(lists.subtract);
  const uniting = unite(":a", present(lists.union));
  const subtracting = subtract.length === 0 ? undefined : unite(":s", subtract);
  // Without a union job the next step is submitted at once, in the caller's turn.
  const [united, subtrahend] = uniting instanceof Promise || subtracting instanceof Promise ? await Promise.all([uniting, subtracting]) : [uniting, subtracting];
  if (united === CANCELLED || subtrahend === CANCELLED) return null;
  let base = united;
  const intersect = present(lists.intersect);
  for (let i = 0; i < intersect.length; i++) {
    const next = await step(`:i${i}`, "intersect", [base, intersect[i]!], base);
    if (next === CANCELLED) return null;
    base = next;
  }
  if (subtrahend === undefined) return base;
  const result = await step(":sub", "subtract", [base, subtrahend], base);
  return result === CANCELLED ? null : result;
}
