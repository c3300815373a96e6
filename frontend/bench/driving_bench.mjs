// Driving benchmark: 20 walkers (four of each avatar) and a drone over a
// scene of about 50,000 triangles (4,225 solid blocks of random heights on a
// 65 x 65 grid at 1:87: kerbs the walkers climb, walls that stop them), all
// driven ahead and turning through 600 frames of 16 ms, the way the window
// steps them: the time of one frame's steps of all of them (the walkers'
// ground samples and obstacle rays, the drone's collision rays through the
// scene ray index) as a share of a 60 Hz frame (goal: under 3 ms), the rays
// cast per frame, and the index's first build. Prints milliseconds, counts
// and peak memory.
// Usage: node bench/driving_bench.mjs
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const api = await importEntry(
  `
export { createElementContext } from "./document/elements/element_context";
export { ParametricObject } from "./objects/framework/parametric_object";
export { boxFromRanges } from "./objects/builders/box_forms";
export { SceneRayIndex } from "./objects/scene/scene_ray_index";
export { Pose } from "./platform/core/pose";
export { Vec3 } from "./platform/core/vec3";
export { WALKER } from "./sim/driven/walker";
export { DRONE } from "./sim/flyers/drone";
export { PlanDriveables } from "./sim/driven/driveables";
`,
  "driving-bench",
);

const SCALE = 87;
const GRID = 65;
/** Cell size and block footprint, prototype millimetres. */
const CELL = 1000;
const context = api.createElementContext({ scale: SCALE });

let seed = 7;
const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);

const blockType = (height) => ({
  typeName: "BenchBlock",
  kinds: [{ id: "block", label: "Block", declarations: [] }],
  solid: true,
  buildParts: () => [api.boxFromRanges(0, CELL * 0.8, 0, CELL * 0.8, 0, height)],
});

const elements = [];
for (let i = 0; i < GRID; i++) {
  for (let j = 0; j < GRID; j++) {
    // Mostly low kerbs a walker climbs, some walls it stops at.
    const height = random() < 0.85 ? 50 + 200 * random() : 600 + 2000 * random();
    const block = new api.ParametricObject(blockType(height));
    block.id = `b${i}_${j}`;
    block.context = context;
    block.setPoseParts(new api.Pose(new api.Vec3((i * CELL) / SCALE, (j * CELL) / SCALE, 0)));
    elements.push(block);
  }
}
const triangles = elements.reduce((sum, element) => sum + element.mesh().triangleCount, 0);

const avatars = ["human", "dog", "cat", "horse", "giraffe"];
const driven = [];
for (let k = 0; k < 20; k++) {
  const walker = new api.ParametricObject(api.WALKER);
  walker.id = `walker${k}`;
  walker.context = context;
  walker.parameters.set("avatar", "s", avatars[k % avatars.length]);
  walker.parameters.set("spawnHeading", "f", (k * 360) / 20);
  walker.setPoseParts(new api.Pose(new api.Vec3(((10 + 2 * k) * CELL) / SCALE, ((10 + k) * CELL) / SCALE, 0)));
  driven.push(walker);
}
const drone = new api.ParametricObject(api.DRONE);
drone.id = "drone";
drone.context = context;
drone.parameters.set("spawnHeight", "f", 1500);
drone.setPoseParts(new api.Pose(new api.Vec3((30 * CELL) / SCALE, (30 * CELL) / SCALE, 0)));
driven.push(drone);

const all = [...elements, ...driven];
const index = new api.SceneRayIndex(() => all);
let rays = 0;
const counted = { cast: (origin, direction, maxDistance) => (rays++, index.cast(origin, direction, maxDistance)) };
let started = performance.now();
index.bounds();
const buildMs = performance.now() - started;

const driveables = new api.PlanDriveables(() => all, () => counted);
driveables.list().forEach((target, k) => target.drive({ forward: 1, turn: k % 3 === 0 ? 0.3 : 0, lift: target.element === drone ? 0.2 : 0, boost: k % 4 === 0 }));

const times = [];
const rayCounts = [];
let moved = 0;
for (let frame = 0; frame < 600; frame++) {
  rays = 0;
  started = performance.now();
  moved += driveables.step(16).length;
  times.push(performance.now() - started);
  rayCounts.push(rays);
}
const first = times[0];
times.sort((a, b) => a - b);
rayCounts.sort((a, b) => a - b);
const at = (list, q) => list[Math.min(list.length - 1, Math.floor(q * list.length))];
const frameMs = 1000 / 60;
console.log(`scene: ${elements.length} blocks, ${triangles} triangles; index built on the first query in ${buildMs.toFixed(1)} ms`);
console.log(`20 walkers and a drone, 600 frames of 16 ms: steps p50 ${at(times, 0.5).toFixed(3)} ms (${((100 * at(times, 0.5)) / frameMs).toFixed(1)} % of a 60 Hz frame), p95 ${at(times, 0.95).toFixed(3)} ms, worst ${times.at(-1).toFixed(3)} ms (goal under 3 ms); the first frame (spawning, each walker's figure measured) ${first.toFixed(1)} ms`);
console.log(`rays per frame: p50 ${at(rayCounts, 0.5)}, p95 ${at(rayCounts, 0.95)}, most ${rayCounts.at(-1)}; elements moved ${moved}`);
printPeakMemory();
