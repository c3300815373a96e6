// Station benchmark: handle drags (one step per frame, each writing the
// parameter through the handle editor and rebuilding parts and draft) of a
// town station (length handle and tower height handle), a 6-span 500 m
// arched train hall of 24 facets (rise handle) and a tower (roof height), as
// p50 and p95 shares of a 60 Hz frame (16.7 ms; goal: under one frame);
// then the town station body's union through the mesh client on the
// WebAssembly build side by side with manifold-3d's union of the same part
// meshes; peak memory last.
// Usage: node bench/stations_bench.mjs [steps] [tessel.wasm]
import { join } from "node:path";
import { importEntry, printPeakMemory, root } from "./bench_support.mjs";
import { parametricElement, printHandleDrag, printUnionComparison, wasmMeshClient } from "./parametric_bench_support.mjs";

const steps = Number(process.argv[2] ?? 200);
const wasmPath = process.argv[3] ?? join(root, "..", "build", "wasm", "tessel", "tessel.wasm");

const api = await importEntry(
  `
export { ParametricObject } from "./objects/framework/parametric_object";
export { HandleEditor } from "./objects/framework/handle_editor";
export { STATION } from "./objects/types/station";
export { TOWER } from "./objects/types/tower";
export { TRAIN_HALL } from "./objects/types/train_hall";
export { createElementContext } from "./document/elements/element_context";
export { Mat4 } from "./platform/core/mat4";
export { Vec3 } from "./platform/core/vec3";
export { MeshOpClient } from "./mesh/client/mesh_op_client";
export { MeshOpCounters } from "./mesh/client/mesh_op_counters";
export { NativeMeshTransport } from "./mesh/client/native_transport";
export { TesselModule } from "./mesh/wasm/tessel_module";
export { toPlainMesh } from "./render/mesh/plain_mesh";
`,
  "stations-bench",
);

const element = (type, kind, values) => parametricElement(api, type, kind, values);
const drag = (name, made, type, handleIndex, point) => printHandleDrag(api, name, made, type, handleIndex, point, steps);

// Town station handles: length (0), depth, storey height, roof height, wing length, wing depth, tower height (6), canopy depth.
drag("town station, length drag", element(api.STATION, "town"), api.STATION, 0, (i) => new api.Vec3(8000 + (i % 50) * 100, 5000, 0));
drag("town station, tower height drag", element(api.STATION, "town"), api.STATION, 6, (i) => new api.Vec3(0, 7750, 16000 + (i % 50) * 100));
// Hall handles: length, span width, springing height, rise (3), portal height.
const bigHall = element(api.TRAIN_HALL, "arch", { spans: ["i", 6], length: ["f", 500000], facets: ["i", 24] });
drag("6-span 500 m arched hall (24 facets), rise drag", bigHall, api.TRAIN_HALL, 3, (i) => new api.Vec3(0, 0, 9000 + 12000 + (i % 50) * 100));
drag("tower, roof height drag", element(api.TOWER, "tower"), api.TOWER, 1, (i) => new api.Vec3(2250, 2250, 20000 + (i % 50) * 50));

const client = await wasmMeshClient(api, wasmPath);
await printUnionComparison(api, client, "town station body", api.STATION.buildParts(element(api.STATION, "town").view()));
printPeakMemory();
