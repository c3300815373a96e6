// Test support: unit cubes and a script engine stand-in that answers every
// boolean with a marked copy of its first operand.
import { boxMesh } from "../../render/mesh/box_builder";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { ScriptMeshEngine } from "../client/script_mesh_engine";

/** The unit cube with its lower corner at (x, y, z). */
export function unitCube(x = 0, y = 0, z = 0): TriMesh {
  return boxMesh({ x: x + 0.5, y: y + 0.5, z: z + 0.5 }, 1, 1, 1);
}

export interface RecordingEngine extends ScriptMeshEngine {
  calls: string[];
}

export function recordingEngine(): RecordingEngine {
  const calls: string[] = [];
  return {
    calls,
    boolean(op, meshes) {
      calls.push(op);
      const first = meshes.find((m) => m !== null);
      return first ? first.clone() : null;
    },
    classify() {
      throw new Error("classify is not recorded");
    },
    structure(mesh, op) {
      calls.push(`struct:${op}`);
      return mesh.clone();
    },
  };
}
