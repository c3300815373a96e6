// Engine shed benchmark: handle drags (one step per frame, each writing the
// parameter through the handle editor and rebuilding parts and draft) of a
// 24-stand roundhouse (depth handle), a 3-stand straight shed (depth) and a
// masonry water tower (stand height), as p50 and p95 shares of a 60 Hz frame
// (16.7 ms; goal: under one frame); then 10 s of gate swing frames of the
// roundhouse (no rebuild); then the roundhouse body's union through the mesh
// client on the WebAssembly build side by side with manifold-3d's union of
// the same part meshes; peak memory last.
// Usage: node bench/engine_sheds_bench.mjs [steps] [tessel.wasm]
import { join } from "node:path";
import { importEntry, printPeakMemory, root } from "./bench_support.mjs";
import { parametricElement, printHandleDrag, printUnionComparison, wasmMeshClient } from "./parametric_bench_support.mjs";

const steps = Number(process.argv[2] ?? 200);
const wasmPath = process.argv[3] ?? join(root, "..", "build", "wasm", "tessel", "tessel.wasm");

const api = await importEntry(
  `
export { ParametricObject } from "./objects/framework/parametric_object";
export { HandleEditor } from "./objects/framework/handle_editor";
export { ENGINE_SHED } from "./objects/types/engine_shed";
export { WATER_TOWER } from "./objects/types/water_tower";
export { createElementContext } from "./document/elements/element_context";
export { Mat4 } from "./platform/core/mat4";
export { Vec3 } from "./platform/core/vec3";
export { MeshOpClient } from "./mesh/client/mesh_op_client";
export { MeshOpCounters } from "./mesh/client/mesh_op_counters";
export { NativeMeshTransport } from "./mesh/client/native_transport";
export { TesselModule } from "./mesh/wasm/tessel_module";
export { toPlainMesh } from "./render/mesh/plain_mesh";
`,
  "engine-sheds-bench",
);

const element = (type, kind, values) => parametricElement(api, type, kind, values);
const drag = (name, made, type, handleIndex, point) => printHandleDrag(api, name, made, type, handleIndex, point, steps);
const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];

const roundhouse = element(api.ENGINE_SHED, "ring", { bayCount: ["i", 24] });
// Ring handles: turntable radius, depth (index 1), wall height, stand angle.
drag("24-stand roundhouse, depth drag", roundhouse, api.ENGINE_SHED, 1, (i) => new api.Vec3(0, 22000 + 20000 + (i % 50) * 100, 0));
drag("3-stand straight shed, depth drag", element(api.ENGINE_SHED, "straight"), api.ENGINE_SHED, 1, (i) => new api.Vec3(0, 20000 + (i % 50) * 100, 0));
drag("masonry water tower, stand height drag", element(api.WATER_TOWER, "masonry_tower"), api.WATER_TOWER, 1, (i) => new api.Vec3(3000, 0, 6000 + (i % 50) * 50));

const builds = roundhouse.buildCount;
roundhouse.view().setBool("open", false);
const swing = [];
const inputs = { condition: () => false };
for (let frame = 0; frame < 625; frame++) {
  const started = performance.now();
  roundhouse.advance(16, inputs);
  roundhouse.movingBodies();
  swing.push(performance.now() - started);
}
swing.sort((a, b) => a - b);
console.log(`24-stand roundhouse, 10 s of gate frames: p50 ${percentile(swing, 0.5).toFixed(3)} ms, p95 ${percentile(swing, 0.95).toFixed(3)} ms, parts rebuilt ${roundhouse.buildCount - builds} times`);

const client = await wasmMeshClient(api, wasmPath);
await printUnionComparison(api, client, "24-stand roundhouse body", api.ENGINE_SHED.buildMoving(element(api.ENGINE_SHED, "ring", { bayCount: ["i", 24] }).view()).fixed);
printPeakMemory();
