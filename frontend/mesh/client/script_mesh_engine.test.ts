// The engine object's kept working arrays: calls on one engine, large and
// small in turn, answer as an engine that makes fresh arrays every call.
import { describe, expect, it } from "vitest";
import { toPlainMesh } from "../../render/mesh/plain_mesh";
import { cup, sphere } from "../testing/engine_meshes";
import { createScriptMeshEngine } from "./script_mesh_engine";

describe("script mesh engine with kept working arrays", () => {
  it("answers every call as a fresh engine does, whether its buffer fits the call or not", () => {
    const fresh = createScriptMeshEngine();
    // 1 MiB fits the small meshes' calls and part of the large ones'.
    for (const kept of [2 ** 20, 2 ** 28]) {
      const engine = createScriptMeshEngine(kept);
      for (const mesh of [sphere(24, 32), cup(12), sphere(32, 48), sphere(24, 32)]) {
        expect(engine.classify(mesh, true)).toEqual(fresh.classify(mesh, true));
        for (const op of ["simplifyLossy", "repairAll", "fillHoles"] as const) {
          expect(toPlainMesh(engine.structure(mesh, op, { target: 200 }))).toEqual(toPlainMesh(fresh.structure(mesh, op, { target: 200 })));
        }
      }
    }
  });
});
