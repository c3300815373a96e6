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
// frames made (goal none). Then a hollow building of 2 storeys with overhangs
// and 12 doors and windows installed in its walls, dragged by its overhang
// handle (goal under 8 ms per step: parts and draft), and its final meshes
// (the building's body, each opening's bodies and carve, the building less
// the carves) through the mesh client over the native and the worker
// transport against the same operations in manifold-3d (goal: at most 2 x
// its time). Prints milliseconds and peak memory.
// Usage: node bench/objects_bench.mjs [steps]
import { readFileSync } from "node:fs";
import { join } from "node:path";
import Manifold3d from "manifold-3d";
import { importEntry, printPeakMemory, root } from "./bench_support.mjs";
import { meshWorkerThreads } from "./mesh_worker_thread.mjs";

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
export { Pose } from "./platform/core/pose";
export { poseMatrix } from "./document/elements/pose_matrix";
export { toPlainMesh } from "./render/mesh/plain_mesh";
export { analyse } from "./mesh/engine/analysis";
export { WeldedMesh } from "./mesh/engine/welded_mesh";
`,
  "objects-bench",
  ["manifold-3d"],
);

function chimney(values, scale = 1, type = api.CHIMNEY) {
  const element = new api.ParametricObject(type);
  element.id = "bench";
  element.context = api.createElementContext({ scale });
  for (const [name, [type, value]] of Object.entries(values)) element.parameters.set(name, type, value);
  return element;
}

/** Drag steps of a handle of the element: `point(i)` is where step i moves it, `made` the mesh each step makes (the own mesh: parts and draft). */
function dragTimes(element, type = api.CHIMNEY, handle = 2, point = (i) => new api.Vec3(0, 0, 1600 + (i % 50) * 20), made = (element) => element.ownMesh()) {
  const view = element.view();
  const editor = new api.HandleEditor(api.Mat4.identity(), type.handles(view), view);
  const grip = editor.handles[handle];
  const times = [];
  for (let i = 0; i < steps; i++) {
    const started = performance.now();
    editor.drag(grip, point(i));
    made(element);
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], worst: times[times.length - 1] };
}

const wasmPath = join(root, "..", "build", "wasm", "tessel", "tessel.wasm");
const bytes = readFileSync(wasmPath);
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

// ---- a building with 12 openings installed ----

/** 2 doors and 6 windows in the front wall, 4 windows in the back wall, each at its x and z, the back ones turned to face out. */
function installedBuilding() {
  const house = chimney({ sizeZ: ["f", 6000], floorCount: ["i", 2], ridgePercent: ["f", 0.5], overhangX: ["f", 400], overhangY: ["f", 400] }, 1, api.BUILDING);
  const front = [[api.DOORS, 1500, 300], [api.DOORS, 7600, 300], [api.WINDOWS, 3500, 1200], [api.WINDOWS, 5500, 1200], ...[1400, 3500, 5500, 7600].map((x) => [api.WINDOWS, x, 4200])];
  const back = [1400, 3500, 5500, 7600].map((x) => [api.WINDOWS, x, 1200]);
  const openings = [
    ...front.map(([type, x, z]) => [type, new api.Pose(new api.Vec3(x, 90, z))]),
    ...back.map(([type, x, z]) => [type, new api.Pose(new api.Vec3(x + 1200, 8000 - 90, z), new api.Vec3(-1, 0, 0))]),
  ].map(([type, pose], i) => {
    const opening = chimney({}, 1, type);
    opening.id = `opening${i}`;
    opening.setPoseParts(pose);
    return opening;
  });
  house.addChildren(openings);
  return { house, openings };
}

/**
 * The final meshes as the elements make them, through `ops` (union and
 * subtract of operands that are inputs or earlier results): the building's
 * parts united less its storey cavities; per opening its fixed parts and each
 * moving leaf united and its carve boxes united; then the building less the
 * carves placed in its frame. Returns the building's final result, the
 * operations run and the milliseconds of the three stages.
 */
async function finalMeshes(ops, house, openings) {
  let count = 0;
  const counted = { union: (meshes) => (count++, ops.union(meshes)), subtract: (meshes) => (count++, ops.subtract(meshes)) };
  return { ...(await stagedFinalMeshes(counted, house, openings)), count };
}

async function stagedFinalMeshes(ops, house, openings) {
  const marks = [performance.now()];
  const view = house.view();
  const united = await ops.union(api.BUILDING.buildParts(view));
  const body = await ops.subtract([united, ...api.BUILDING.bodySubtrahends(view)]);
  marks.push(performance.now());
  const carves = [];
  for (const opening of openings) {
    const own = opening.view();
    const structure = opening.descriptor.buildMoving(own);
    await ops.union(structure.fixed);
    for (const part of structure.moving) if (part.meshes.length > 1) await ops.union(part.meshes);
    carves.push(await ops.union(opening.descriptor.carveBodies(own).map((mesh) => mesh.transformed(api.poseMatrix(opening.pose)))));
  }
  marks.push(performance.now());
  const result = await ops.subtract([body, ...carves]);
  marks.push(performance.now());
  return { result, stages: marks.slice(1).map((mark, i) => mark - marks[i]) };
}

const manifold = await Manifold3d();
manifold.setup();
/** The same operations in manifold-3d: inputs made into manifolds, each result's mesh read back as the client's results are. */
function manifoldOps() {
  const made = [];
  const solid = (operand) => {
    if (operand instanceof manifold.Manifold) return operand;
    const plain = api.toPlainMesh(operand);
    const input = new manifold.Mesh({ numProp: 3, vertProperties: Float32Array.from(plain.positions), triVerts: Uint32Array.from(plain.triangles) });
    input.merge();
    const result = new manifold.Manifold(input);
    made.push(result);
    return result;
  };
  const finish = (result) => {
    made.push(result);
    result.getMesh();
    return result;
  };
  return {
    union: async (operands) => finish(manifold.Manifold.union(operands.map(solid))),
    subtract: async (operands) => finish(manifold.Manifold.difference(operands.map(solid))),
    dispose: () => made.forEach((m) => m.delete()),
  };
}

const { house, openings: installed } = installedBuilding();
// Each step makes the mesh the view shows: with carving children it is the own draft until their carve is in.
const installedDrag = dragTimes(house, api.BUILDING, 1, (i) => new api.Vec3(-300 - (i % 50) * 10, 2000, 6000), (element) => element.mesh());
console.log(
  `building of 2 storeys with overhangs and 12 doors and windows installed: drag step median ${installedDrag.median.toFixed(3)} ms, worst ${installedDrag.worst.toFixed(3)} ms (goal < 8 ms)`,
);
/** Best of 5 runs of the final meshes, milliseconds, with that run's building triangles and volume in m³ and its stage times (the first runs warm the compiler up). */
async function bestFinal(ops, measures) {
  let ms = Infinity;
  let figures;
  for (let i = 0; i < 5; i++) {
    const run = ops();
    const started = performance.now();
    const { result, stages, count } = await finalMeshes(run, house, installed);
    const total = performance.now() - started;
    if (total < ms) figures = { ...measures(result), stages, operations: count };
    ms = Math.min(ms, total);
    run.dispose?.();
  }
  return { ms, ...figures };
}
const theirs = await bestFinal(manifoldOps, (result) => ({ count: result.numTri(), volume: result.volume() / 1e9 }));
const workers = await meshWorkerThreads(wasmPath);
for (const [name, transport] of [
  ["native transport", () => new api.NativeMeshTransport(invoke)],
  ["worker transport (a node worker thread)", workers.transport],
]) {
  const client = new api.MeshOpClient({ transport, counters: new api.MeshOpCounters() });
  const clientOps = () => ({ union: (meshes) => client.union(meshes), subtract: (meshes) => client.subtract(meshes) });
  const ours = await bestFinal(clientOps, (result) => ({ count: result.triangleCount, volume: api.analyse(api.WeldedMesh.fromMesh(result), false).volume / 1e9 }));
  client.terminate();
  const split = (run) => `body ${run.stages[0].toFixed(1)}, openings ${run.stages[1].toFixed(1)}, carve ${run.stages[2].toFixed(1)} ms`;
  console.log(
    `  final meshes (${ours.operations} operations) over the ${name}: ${ours.ms.toFixed(1)} ms (${ours.count} triangles, ${ours.volume.toFixed(3)} m³), manifold-3d ${theirs.ms.toFixed(1)} ms (${theirs.count} triangles, ${theirs.volume.toFixed(3)} m³): ratio ${(ours.ms / theirs.ms).toFixed(2)} (goal <= 2); ours ${split(ours)}, manifold-3d ${split(theirs)}`,
  );
}
workers.dispose();
printPeakMemory();
