// Props benchmark: 200 switch buttons (push buttons and rockers at 1:87)
// clicked at once, then every frame of their 400 ms press: the time of one
// frame's `advance` of all of them with the "switches" signals read from
// them (goal under 2 ms), then of their moved meshes, the `buildParts` calls the
// click and the frames made (goal none), and one click to the first changed
// mesh. Then 200 animated props (40 each of clocks, lamps, wind turbines,
// carousels and sliders) through 10 s of 16 ms frames: the time of one
// frame's steps with the lamps' lights gathered (goal under 2 ms), the
// moved meshes, and the `buildParts` calls (goal none). Last, 40 walking
// figures (eight of each kind, walking and galloping) through 10 s of 16 ms
// frames: their steps, their 3-D drawings (the bodies' buffers placed by the
// phase, as the view draws them), their moved meshes, and the `buildParts`
// calls (goal none). Prints milliseconds and peak memory.
// Usage: node bench/props_bench.mjs
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const api = await importEntry(
  `
export { ActionButtonObject } from "./objects/props/action_button_object";
export { switchSignals } from "./document/links/condition_sources";
export { Ray } from "./platform/core/geometry3";
export { createElementContext } from "./document/elements/element_context";
export { ParametricObject } from "./objects/framework/parametric_object";
export { CLOCK } from "./objects/props/clock";
export { LAMP } from "./objects/props/lamp";
export { WIND_TURBINE } from "./objects/props/wind_turbine";
export { CAROUSEL } from "./objects/props/carousel";
export { SLIDER } from "./objects/props/slider";
export { lampLightRequests } from "./objects/props/lamp_lights";
export { ConditionState } from "./document/links/conditions";
export { QUADRUPED } from "./objects/props/quadruped";
export { ParametricKind } from "./editor/kinds/parametric_kind";
`,
  "props-bench",
);

const down = new api.Ray({ x: 0, y: 0, z: 100 }, { x: 0, y: 0, z: -1 });

function button(i) {
  const element = new api.ActionButtonObject();
  element.id = `switch${i}`;
  element.context = api.createElementContext({ scale: 87 });
  if (i % 2 === 1) element.setKind("rocker");
  if (i % 4 === 0) element.parameters.set("mode", "s", "momentary");
  element.parameters.set("condition", "s", `switch${i % 10}`);
  return element;
}

const buttons = Array.from({ length: 200 }, (_, i) => button(i));
for (const element of buttons) element.mesh();
const builtBefore = buttons.reduce((sum, element) => sum + element.buildCount, 0);

let started = performance.now();
const single = buttons[0];
const shown = single.mesh();
single.click(down);
single.advance(16);
const changed = single.mesh() !== shown;
const clickToMesh = performance.now() - started;

for (const element of buttons.slice(1)) element.click(down);
const frames = [];
const meshes = [];
for (let frame = 0; frame < 30; frame++) {
  started = performance.now();
  const moved = buttons.filter((element) => element.advance(16));
  api.switchSignals(buttons);
  frames.push(performance.now() - started);
  started = performance.now();
  for (const element of moved) element.mesh();
  meshes.push(performance.now() - started);
}
frames.sort((a, b) => a - b);
meshes.sort((a, b) => a - b);
const builtAfter = buttons.reduce((sum, element) => sum + element.buildCount, 0);
console.log(`switch click to the first changed mesh: ${clickToMesh.toFixed(3)} ms (changed: ${changed})`);
console.log(
  `200 switches pressed: ${frames.length} frames, advance and signals median ${frames[Math.floor(frames.length / 2)].toFixed(3)} ms, worst ${frames[frames.length - 1].toFixed(3)} ms (goal < 2 ms); their moved meshes median ${meshes[Math.floor(meshes.length / 2)].toFixed(3)} ms, worst ${meshes[meshes.length - 1].toFixed(3)} ms; buildParts calls in the clicks and frames: ${builtAfter - builtBefore} (goal 0)`,
);

const types = [api.CLOCK, api.LAMP, api.WIND_TURBINE, api.CAROUSEL, api.SLIDER];
const props = Array.from({ length: 200 }, (_, i) => {
  const element = new api.ParametricObject(types[i % types.length]);
  element.id = `prop${i}`;
  element.context = api.createElementContext({ scale: 87 });
  if (element.descriptor === api.WIND_TURBINE && i % 2 === 1) element.setKind("vawt");
  return element;
});
const conditions = new api.ConditionState();
conditions.set("light", { night: true });
let now = Date.UTC(2026, 5, 1, 22, 0, 0);
const inputs = { condition: (text) => conditions.evaluate(text), timeMs: () => now };
for (const element of props) {
  element.advance(16, inputs);
  element.mesh();
}
const propsBuiltBefore = props.reduce((sum, element) => sum + element.buildCount, 0);
const steps = [];
const propMeshes = [];
let lights = 0;
for (let frame = 0; frame < 625; frame++) {
  now += 16;
  started = performance.now();
  const moved = props.filter((element) => element.advance(16, inputs));
  lights = api.lampLightRequests(props).length;
  steps.push(performance.now() - started);
  started = performance.now();
  for (const element of moved) element.mesh();
  propMeshes.push(performance.now() - started);
}
steps.sort((a, b) => a - b);
propMeshes.sort((a, b) => a - b);
const propsBuiltAfter = props.reduce((sum, element) => sum + element.buildCount, 0);
console.log(
  `200 animated props over 10 s: ${steps.length} frames, steps and ${lights} lamp lights median ${steps[Math.floor(steps.length / 2)].toFixed(3)} ms, worst ${steps[steps.length - 1].toFixed(3)} ms (goal < 2 ms); their moved meshes median ${propMeshes[Math.floor(propMeshes.length / 2)].toFixed(3)} ms; buildParts calls in the frames: ${propsBuiltAfter - propsBuiltBefore} (goal 0)`,
);
const median = (list) => list.sort((a, b) => a - b)[Math.floor(list.length / 2)];
const worst = (list) => list.sort((a, b) => a - b)[list.length - 1];
const kinds = ["dog", "human", "cat", "giraffe", "horse"];
const figures = Array.from({ length: 40 }, (_, i) => {
  const element = new api.ParametricObject(api.QUADRUPED);
  element.id = `figure${i}`;
  element.context = api.createElementContext({ scale: 87 });
  element.setKind(kinds[i % kinds.length]);
  if (i % 2 === 1) element.parameters.set("gait", "s", "gallop");
  return element;
});
const kind = new api.ParametricKind(undefined);
for (const element of figures) {
  element.advance(16, inputs);
  kind.drawing(element);
  element.mesh();
}
const figuresBuiltBefore = figures.reduce((sum, element) => sum + element.buildCount, 0);
const figureSteps = [];
const figureDrawings = [];
const figureMeshes = [];
for (let frame = 0; frame < 625; frame++) {
  started = performance.now();
  const moved = figures.filter((element) => element.advance(16, inputs));
  figureSteps.push(performance.now() - started);
  started = performance.now();
  for (const element of moved) kind.drawing(element);
  figureDrawings.push(performance.now() - started);
  started = performance.now();
  for (const element of moved) element.mesh();
  figureMeshes.push(performance.now() - started);
}
const figuresBuiltAfter = figures.reduce((sum, element) => sum + element.buildCount, 0);
const parts = figures.reduce((sum, element) => sum + element.movingBodies().moving.length, 0);
console.log(
  `40 walking figures (${parts} moving parts) over 10 s: ${figureSteps.length} frames, steps median ${median(figureSteps).toFixed(3)} ms, worst ${worst(figureSteps).toFixed(3)} ms; their 3-D drawings median ${median(figureDrawings).toFixed(3)} ms, worst ${worst(figureDrawings).toFixed(3)} ms; their moved meshes median ${median(figureMeshes).toFixed(3)} ms; buildParts calls in the frames: ${figuresBuiltAfter - figuresBuiltBefore} (goal 0)`,
);
printPeakMemory();
