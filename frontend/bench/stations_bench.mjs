// Station benchmark: handle drags (one step per frame, each writing the
// parameter through the handle editor and rebuilding parts and draft) of a
// town station (length handle and tower height handle), a 6-span 500 m
// arched train hall of 24 facets (rise handle) and a tower (roof height), as
// p50 and p95 shares of a 60 Hz frame (16.7 ms; goal: under one frame);
// then the town station body's union through the mesh client on the
// WebAssembly build side by side with manifold-3d's union of the same part
// meshes; peak memory last.
// Usage: node bench/stations_bench.mjs [steps] [tessel.wasm]
import { readFileSync } from "node:fs";
import { join } from "node:path";
import Manifold3d from "manifold-3d";
import { importEntry, printPeakMemory, root } from "./bench_support.mjs";

const steps = Number(process.argv[2] ?? 200);
const wasmPath = process.argv[3] ?? join(root, "..", "build", "wasm", "tessel", "tessel.wasm");
const FRAME_MS = 1000 / 60;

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

function element(type, kind, values = {}) {
  const made = new api.ParametricObject(type);
  made.id = "bench";
  made.context = api.createElementContext({ scale: 87 });
  made.setKind(kind);
  for (const [name, [tag, value]] of Object.entries(values)) made.parameters.set(name, tag, value);
  return made;
}

const percentile = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
const share = (ms) => `${ms.toFixed(2)} ms (${(ms / FRAME_MS).toFixed(2)} frame)`;

function drag(name, made, type, handleIndex, point) {
  const view = made.view();
  const editor = new api.HandleEditor(api.Mat4.identity(), type.handles(view), view);
  const handle = editor.handles[handleIndex];
  const times = [];
  for (let i = 0; i < steps; i++) {
    const started = performance.now();
    editor.drag(handle, point(i));
    made.ownMesh();
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  console.log(`${name}: p50 ${share(percentile(times, 0.5))}, p95 ${share(percentile(times, 0.95))}, ${made.ownMesh().triangleCount} triangles (goal: under one frame)`);
}

// Town station handles: length (0), depth, storey height, roof height, wing length, wing depth, tower height (6), canopy depth.
drag("town station, length drag", element(api.STATION, "town"), api.STATION, 0, (i) => new api.Vec3(8000 + (i % 50) * 100, 5000, 0));
drag("town station, tower height drag", element(api.STATION, "town"), api.STATION, 6, (i) => new api.Vec3(0, 7750, 16000 + (i % 50) * 100));
const bigHall = element(api.TRAIN_HALL, "arch", { spans: ["i", 6], length: ["f", 500000], facets: ["i", 24] });
// Hall handles: length, span width, springing height, rise (3), portal height.
drag("6-span 500 m arched hall (24 facets), rise drag", bigHall, api.TRAIN_HALL, 3, (i) => new api.Vec3(0, 0, 9000 + 12000 + (i % 50) * 100));
drag("tower, roof height drag", element(api.TOWER, "tower"), api.TOWER, 1, (i) => new api.Vec3(2250, 2250, 20000 + (i % 50) * 50));

const { module, instance } = await WebAssembly.instantiate(readFileSync(wasmPath), {});
const tessel = api.TesselModule.from(module, instance);
const invoke = async (request) => {
  const reply = tessel.run(request);
  return reply.buffer.slice(reply.byteOffset, reply.byteOffset + reply.byteLength);
};
const client = new api.MeshOpClient({ transport: () => new api.NativeMeshTransport(invoke), counters: new api.MeshOpCounters() });
const parts = api.STATION.buildParts(element(api.STATION, "town").view());
let started = performance.now();
const ours = await client.boolean("union", parts);
const oursMs = performance.now() - started;

const manifold = await Manifold3d();
manifold.setup();
started = performance.now();
const solids = parts.map((mesh) => {
  const plain = api.toPlainMesh(mesh);
  const input = new manifold.Mesh({ numProp: 3, vertProperties: Float32Array.from(plain.positions), triVerts: Uint32Array.from(plain.triangles) });
  input.merge();
  return new manifold.Manifold(input);
});
const theirs = manifold.Manifold.union(solids);
const theirsMs = performance.now() - started;
console.log(
  `town station body union of ${parts.length} parts: mesh client (WebAssembly) ${oursMs.toFixed(0)} ms, ${ours?.triangleCount ?? 0} triangles; manifold-3d ${theirsMs.toFixed(0)} ms, ${theirs.numTri()} triangles, volume ${theirs.volume().toExponential(4)}`,
);
printPeakMemory();
