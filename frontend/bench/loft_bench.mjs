// Loft benchmark: a handle drag of a 24-station twisted lofted body (the
// side handle of a middle station, one step per frame): each step solves the
// station's fields through the handle editor (with the folding test of a
// body with angles), stores them and rebuilds the parts. Prints the median
// and 95th percentile step as a share of a 60 Hz frame (16.7 ms; goal: the
// draft under one frame), the parts' triangle count, and peak memory.
// Usage: node bench/loft_bench.mjs [steps]
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const steps = Number(process.argv[2] ?? 200);
const FRAME_MS = 1000 / 60;
const STATIONS = 24;

const api = await importEntry(
  `
export { ParametricObject } from "./objects/framework/parametric_object";
export { HandleEditor } from "./objects/framework/handle_editor";
export { LOFT } from "./objects/loft/loft";
export { createElementContext } from "./document/elements/element_context";
export { Mat4 } from "./platform/core/mat4";
export { Vec3 } from "./platform/core/vec3";
`,
  "loft-bench",
);

function twistedLoft() {
  const element = new api.ParametricObject(api.LOFT);
  element.id = "bench";
  element.context = api.createElementContext({ scale: 87 });
  element.setKind("rounded");
  const parameters = element.parameters;
  for (let i = 0; i < STATIONS; i++) {
    parameters.insertMap("stations");
    parameters.setMapField("stations", i, "x", "f", i * 1000);
    parameters.setMapField("stations", i, "halfWidth", "f", 1400 + 200 * Math.sin(i / 3));
    parameters.setMapField("stations", i, "z0", "f", 0);
    parameters.setMapField("stations", i, "z1", "f", 3000);
    parameters.setMapField("stations", i, "twist", "f", i * 4);
  }
  return element;
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

const element = twistedLoft();
const view = element.view();
const editor = new api.HandleEditor(api.Mat4.identity(), api.LOFT.handles(view), view);
// Three handles per station: roof, floor, side; the side handle of station 12.
const side = editor.handles[12 * 3 + 2];
const start = editor.worldPosition(side);
const times = [];
for (let i = 0; i < steps; i++) {
  const started = performance.now();
  editor.drag(side, start.add(new api.Vec3(0, (i % 50) * 10, 0)));
  element.ownMesh();
  times.push(performance.now() - started);
}
times.sort((a, b) => a - b);
const p50 = percentile(times, 0.5);
const p95 = percentile(times, 0.95);
console.log(
  `${STATIONS}-station twisted loft, side-handle drag: p50 ${p50.toFixed(2)} ms (${(p50 / FRAME_MS).toFixed(2)} frame), p95 ${p95.toFixed(2)} ms (${(p95 / FRAME_MS).toFixed(2)} frame), ${element.ownMesh().triangleCount} triangles (goal: under one frame)`,
);
printPeakMemory();
