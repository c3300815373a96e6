// Bridges benchmark: a handle drag of a 30-span through truss bridge (the
// deck-width handle, one step per frame): each step writes the parameter
// through the handle editor, rebuilds the parts and the draft. Prints the
// median and 95th percentile step as a share of a 60 Hz frame (16.7 ms;
// goal: the draft under one frame), the parts' triangle count, and peak
// memory; then one opening step of a lift bridge (fraction only, no rebuild).
// Usage: node bench/bridges_bench.mjs [steps]
import { allocationPerStepMiB, importEntry, printPeakMemory } from "./bench_support.mjs";

const steps = Number(process.argv[2] ?? 200);
const FRAME_MS = 1000 / 60;

const api = await importEntry(
  `
export { ParametricObject } from "./objects/framework/parametric_object";
export { HandleEditor } from "./objects/framework/handle_editor";
export { BRIDGE } from "./objects/bridges/bridge";
export { createElementContext } from "./document/elements/element_context";
export { Mat4 } from "./platform/core/mat4";
export { Vec3 } from "./platform/core/vec3";
`,
  "bridges-bench",
);

function bridge(kind, values) {
  const element = new api.ParametricObject(api.BRIDGE);
  element.id = "bench";
  element.context = api.createElementContext({ scale: 87 });
  element.setKind(kind);
  for (const [name, [type, value]] of Object.entries(values)) element.parameters.set(name, type, value);
  return element;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

async function dragTimes(element) {
  const view = element.view();
  const editor = new api.HandleEditor(api.Mat4.identity(), api.BRIDGE.handles(view), view);
  const width = editor.handles[0];
  const move = (i) => {
    editor.drag(width, new api.Vec3(2800 + (i % 50) * 20, 0, 0));
    element.ownMesh();
  };
  const times = [];
  for (let i = 0; i < steps; i++) {
    const started = performance.now();
    move(i);
    times.push(performance.now() - started);
  }
  times.sort((a, b) => a - b);
  return { p50: percentile(times, 0.5), p95: percentile(times, 0.95), triangles: element.ownMesh().triangleCount, allocated: await allocationPerStepMiB(move) };
}

const truss = bridge("truss", { spanCount: ["i", 30] });
const drag = await dragTimes(truss);
console.log(
  `30-span truss bridge, deck-width drag: p50 ${drag.p50.toFixed(2)} ms (${(drag.p50 / FRAME_MS).toFixed(2)} frame), p95 ${drag.p95.toFixed(2)} ms (${(drag.p95 / FRAME_MS).toFixed(2)} frame), ${drag.triangles} triangles (goal: under one frame); allocated per step ${drag.allocated} MiB (heap objects)`,
);

const lift = bridge("lift", {});
lift.ownMesh();
const builds = lift.buildCount;
const times = [];
for (let i = 0; i < steps; i++) {
  const started = performance.now();
  lift.view().setFloat("openPercent", (i % 100) / 100);
  lift.mesh();
  times.push(performance.now() - started);
}
times.sort((a, b) => a - b);
console.log(`lift bridge opening step: p50 ${percentile(times, 0.5).toFixed(3)} ms, p95 ${percentile(times, 0.95).toFixed(3)} ms, parts rebuilt ${lift.buildCount - builds} times`);
printPeakMemory();
