// Parametric objects benchmark: a handle drag of the chimney (height handle,
// one step per frame) at defaults and at 5 corbel courses with 8 pots, at
// 1:1 and at a new plan's 1:87 —
// each step writes the parameter through the handle editor and rebuilds the
// parts and the draft (goal: under 4 ms, a quarter of a 60 Hz frame); then
// the round trip of its body union and of its roof carve through the mesh
// library's WebAssembly module over the native transport. The same for a
// hollow building of 5 storeys with a hipped roof, dragged by its overhang
// handle (with overhangs its body, roof shell and storeys are united through
// the mesh library; goal under 8 ms per step), and for a bubble tree dragged
// by its crown; switchback stairs of 5 storeys dragged by their width, a
// 500 m platform with its canopy dragged by its length (goal under 8 ms per
// step); and 200 doors and windows opening at once: the time of one frame's
// `advance` of all of them (goal under 1 ms) and the `buildParts` calls the
// frames made (goal none). Prints milliseconds and peak memory.
// Usage: node bench/objects_bench.mjs [steps]
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { importEntry, printPeakMemory, root } from "./bench_support.mjs";

const steps = Number(process.argv[2] ?? 200);

const api = await importEntry(
  `
export { ParametricObject } from "./objects/framework/parametric_object";
export { HandleEditor } from "./objects/framework/handle_editor";
export { CHIMNEY } from "./objects/types/chimney";
export { BUILDING } from "./objects/types/building";
export { TREE } from "./objects/types/tree";
export { STAIRS } from "./objects/types/stairs";
export { PLATFORM } from "./objects/types/platform";
export { DOORS } from "./objects/types/doors";
export { WINDOWS } from "./objects/types/windows";
export { Ray } from "./platform/core/geometry3";
export { createElementContext } from "./document/elements/element_context";
export { MeshOpClient } from "./mesh/client/mesh_op_client";
export { MeshOpCounters } from "./mesh/client/mesh_op_counters";
export { NativeMeshTransport } from "./mesh/client/native_transport";
export { TesselModule } from "./mesh/wasm/tessel_module";
export { Mat4 } from "./platform/core/mat4";
export { Vec3 } from "./platform/core/vec3";
`,
  "objects-bench",
);

function chimney(values, scale = 1, type = api.CHIMNEY) {
  const element = new api.ParametricObject(type);
  element.id = "bench";
  element.context = api.createElementContext({ scale });
  for (const [name, [type, value]] of Object.entries(values)) element.parameters.set(name, type, value);
  return element;
}

/** Drag steps of a handle of the element: `point(i)` is where step i moves it. */
function dragTimes(element, type = api.CHIMNEY, handle = 2, point = (i) => new api.Vec3(0, 0, 1600 + (i % 50) * 20)) {
  const view = element.view();
  const editor = new api.HandleEditor(api.Mat4.identity(), type.handles(view), view);
  const grip = editor.handles[handle];
  const times = [];
  for (let i = 0; i < steps; i++) {
    const started = performance.now();
    editor.drag(grip, point(i));
    element.ownMesh();
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], worst: times[times.length - 1] };
}

const bytes = readFileSync(join(root, "..", "build", "wasm", "tessel", "tessel.wasm"));
const { module, instance } = await WebAssembly.instantiate(bytes, {});
const tessel = api.TesselModule.from(module, instance);
const invoke = async (request) => {
  const reply = tessel.run(request);
  return reply.buffer.slice(reply.byteOffset, reply.byteOffset + reply.byteLength);
};
const client = new api.MeshOpClient({ transport: () => new api.NativeMeshTransport(invoke), counters: new api.MeshOpCounters() });

async function roundTrip(element) {
  const view = element.view();
  const parts = api.CHIMNEY.buildParts(view);
  let started = performance.now();
  await client.union(parts);
  const union = performance.now() - started;
  const roof = api.CHIMNEY.carveBodies(view)[0];
  const host = roof.transformed(api.Mat4.fromRows([[4, 0, 0, -1000], [0, 4, 0, -1000], [0, 0, 1, 0], [0, 0, 0, 1]]));
  started = performance.now();
  await client.subtract([host, roof]);
  return { union, carve: performance.now() - started };
}

for (const [name, values, scale] of [
  ["defaults", {}, 1],
  ["5 courses, 8 pots", { corbelCourses: ["i", 5], flueCount: ["i", 8] }, 1],
  ["5 courses, 8 pots at 1:87", { corbelCourses: ["i", 5], flueCount: ["i", 8] }, 87],
]) {
  const drag = dragTimes(chimney(values, scale));
  const trip = await roundTrip(chimney(values));
  console.log(
    `chimney ${name}: drag step median ${drag.median.toFixed(3)} ms, worst ${drag.worst.toFixed(3)} ms (goal < 4 ms); native transport: union ${trip.union.toFixed(1)} ms, carve ${trip.carve.toFixed(1)} ms`,
  );
}
const building = chimney({ sizeZ: ["f", 15000], floorCount: ["i", 5], ridgePercent: ["f", 0.5], overhangX: ["f", 400], overhangY: ["f", 400] }, 1, api.BUILDING);
const buildingDrag = dragTimes(building, api.BUILDING, 1, (i) => new api.Vec3(-300 - (i % 50) * 10, 2000, 15000));
const buildingView = building.view();
let started = performance.now();
const united = await client.union(api.BUILDING.buildParts(buildingView));
await client.subtract([united, ...api.BUILDING.bodySubtrahends(buildingView)]);
const buildingTrip = performance.now() - started;
console.log(
  `building of 5 storeys with overhangs: drag step median ${buildingDrag.median.toFixed(3)} ms, worst ${buildingDrag.worst.toFixed(3)} ms (goal < 8 ms); native transport: union and storeys ${buildingTrip.toFixed(1)} ms`,
);
const tree = chimney({}, 1, api.TREE);
const treeDrag = dragTimes(tree, api.TREE, 0, (i) => new api.Vec3(0, 0, 8000 + (i % 50) * 40));
started = performance.now();
await client.union(api.TREE.buildParts(tree.view()));
console.log(`bubble tree: drag step median ${treeDrag.median.toFixed(3)} ms, worst ${treeDrag.worst.toFixed(3)} ms; native transport: union ${(performance.now() - started).toFixed(1)} ms`);

const stairs = chimney({ storeys: ["array", [3000, 3000, 3000, 3000, 3000]], enclosed: ["b", true] }, 1, api.STAIRS);
const stairsDrag = dragTimes(stairs, api.STAIRS, 0, (i) => new api.Vec3(1000 + (i % 50) * 10, 0, 0));
console.log(`enclosed switchback stairs of 5 storeys: drag step median ${stairsDrag.median.toFixed(3)} ms, worst ${stairsDrag.worst.toFixed(3)} ms (goal < 8 ms)`);
const platform = chimney({ length: ["f", 500000], canopyLength: ["f", 500000] }, 1, api.PLATFORM);
const platformDrag = dragTimes(platform, api.PLATFORM, 0, (i) => new api.Vec3(240000 + (i % 50) * 100, 4000, 550));
console.log(`platform of 500 m with its canopy: drag step median ${platformDrag.median.toFixed(3)} ms, worst ${platformDrag.worst.toFixed(3)} ms (goal < 8 ms)`);

const openings = Array.from({ length: 200 }, (_, i) => chimney({}, 87, i % 2 === 0 ? api.DOORS : api.WINDOWS));
for (const element of openings) element.mesh();
const builtBefore = openings.reduce((sum, element) => sum + element.buildCount, 0);
for (const element of openings) element.click(new api.Ray(new api.Vec3(6, -1000, 12), new api.Vec3(0, 1, 0)));
const frames = [];
while (openings.some((element) => element.isAnimated()) && frames.length < 1000) {
  const started = performance.now();
  for (const element of openings) element.advance(16);
  frames.push(performance.now() - started);
}
frames.sort((a, b) => a - b);
const builtAfter = openings.reduce((sum, element) => sum + element.buildCount, 0);
console.log(
  `200 doors and windows opening: ${frames.length} frames, advance median ${frames[Math.floor(frames.length / 2)].toFixed(3)} ms, worst ${frames[frames.length - 1].toFixed(3)} ms (goal < 1 ms); buildParts calls in the frames: ${builtAfter - builtBefore} (goal 0)`,
);
printPeakMemory();
