// Scene ray index benchmark: 10,000 solid blocks scattered over a plan
// (Mulberry32), the index's build and 1,000 rays cast into it, side by side
// with three-mesh-bvh over the same world triangles (goal: build under
// 100 ms, per ray within 3x); then the rebuild of the parts of a 20 m
// arched viaduct on a curve at 1:87 (76 arches) per parameter step, alone
// and with the draft (the whole step), as a share of a 60 Hz frame. Prints
// milliseconds and peak memory.
// Usage: node bench/scene_ray_bench.mjs [solids] [rays]
import * as THREE from "three";
import { acceleratedRaycast, computeBoundsTree } from "three-mesh-bvh";
import { allocationPerStepMiB, importEntry, printPeakMemory } from "./bench_support.mjs";

const solids = Number(process.argv[2] ?? 10000);
const rays = Number(process.argv[3] ?? 1000);

const api = await importEntry(
  `
export { ParametricObject } from "./objects/framework/parametric_object";
export { SceneRayIndex } from "./objects/scene/scene_ray_index";
export { VIADUCT } from "./objects/paths/viaduct";
export { encodePaths } from "./objects/paths/paths_codec";
export { boxFromRanges } from "./objects/builders/box_forms";
export { createElementContext } from "./document/elements/element_context";
export { Polyline3d } from "./track/geometry/polyline3d";
export { Pose } from "./platform/core/pose";
export { Vec3 } from "./platform/core/vec3";
`,
  "scene-ray-bench",
);

function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = mulberry32(20261216);
const SPREAD = 200000;

const blockType = {
  typeName: "BenchBlock",
  kinds: [{ id: "block", label: "Block", declarations: [] }],
  solid: true,
  buildParts: () => [api.boxFromRanges(0, 1000, 0, 1000, 0, 1000)],
};
const context = api.createElementContext({ scale: 1 });
const elements = Array.from({ length: solids }, (_, i) => {
  const element = new api.ParametricObject(blockType);
  element.id = `b${i}`;
  element.context = context;
  element.setPoseParts(new api.Pose(new api.Vec3(random() * SPREAD, random() * SPREAD, random() * 5000)));
  element.mesh();
  return element;
});
const queries = Array.from({ length: rays }, () => {
  const origin = new api.Vec3(random() * SPREAD, random() * SPREAD, 10000);
  const direction = new api.Vec3(random() - 0.5, random() - 0.5, -1).normalize();
  return { origin, direction };
});

const index = new api.SceneRayIndex(() => elements);
let started = performance.now();
index.bounds();
const ourBuild = performance.now() - started;
started = performance.now();
let ourHits = 0;
const ourDistances = queries.map(({ origin, direction }) => {
  const hit = index.cast(origin, direction);
  if (hit) ourHits++;
  return hit?.distance;
});
const ourRay = (performance.now() - started) / rays;

// The same world triangles in one geometry for three-mesh-bvh.
const positions = [];
for (const element of elements) {
  const mesh = element.mesh();
  const world = element.worldTransform(true);
  for (let t = 0; t < mesh.triangleCount; t++) {
    for (let k = 0; k < 3; k++) {
      const p = world.applyToPoint(mesh.position(mesh.triangles[3 * t + k]));
      positions.push(p.x, p.y, p.z);
    }
  }
}
THREE.BufferGeometry.prototype.computeBoundsTree = computeBoundsTree;
THREE.Mesh.prototype.raycast = acceleratedRaycast;
const geometry = new THREE.BufferGeometry();
geometry.setAttribute("position", new THREE.Float32BufferAttribute(positions, 3));
const mesh = new THREE.Mesh(geometry, new THREE.MeshBasicMaterial({ side: THREE.DoubleSide }));
started = performance.now();
geometry.computeBoundsTree();
const theirBuild = performance.now() - started;
const raycaster = new THREE.Raycaster();
raycaster.firstHitOnly = true;
started = performance.now();
let agree = 0;
queries.forEach(({ origin, direction }, i) => {
  raycaster.set(new THREE.Vector3(origin.x, origin.y, origin.z), new THREE.Vector3(direction.x, direction.y, direction.z));
  const hit = raycaster.intersectObject(mesh)[0];
  if ((hit === undefined && ourDistances[i] === undefined) || (hit !== undefined && ourDistances[i] !== undefined && Math.abs(hit.distance - ourDistances[i]) < 0.1)) agree++;
});
const theirRay = (performance.now() - started) / rays;

console.log(`scene ray index, ${solids} solids (${positions.length / 9} triangles), ${rays} rays (${ourHits} hits):`);
console.log(`  build: ours ${ourBuild.toFixed(1)} ms (goal < 100 ms), three-mesh-bvh ${theirBuild.toFixed(1)} ms`);
console.log(`  per ray: ours ${(ourRay * 1000).toFixed(1)} µs, three-mesh-bvh ${(theirRay * 1000).toFixed(1)} µs, ratio ${(ourRay / theirRay).toFixed(2)} (goal <= 3); same nearest hit on ${agree} of ${rays}`);

// Parts of a 20 m arched viaduct on a curve at 1:87, rebuilt per parameter step.
const scale = 87;
const radius = 6000;
const sweep = 20000 / radius;
const points = Array.from({ length: 201 }, (_, i) => new api.Vec3(radius * Math.cos((sweep * i) / 200), radius * Math.sin((sweep * i) / 200), 150));
const viaduct = new api.ParametricObject(api.VIADUCT);
viaduct.id = "viaduct";
viaduct.context = api.createElementContext({ scale });
viaduct.parameters.set("paths", "s", api.encodePaths([api.Polyline3d.of(points)]));
const times = [];
let arches = 0;
for (let step = 0; step < 200; step++) {
  viaduct.parameters.set("deckWidth", "f", 5600 + (step % 20) * 10);
  started = performance.now();
  const parts = api.VIADUCT.buildParts(viaduct.view(), scale);
  times.push(performance.now() - started);
  arches = Math.max(arches, parts.length);
}
times.sort((a, b) => a - b);
const p50 = times[100];
const p95 = times[190];
// The whole drag step: the parameter written, the parts and the draft the view draws.
const steps = [];
for (let step = 0; step < 200; step++) {
  started = performance.now();
  viaduct.parameters.set("deckWidth", "f", 5600 + (step % 20) * 10);
  viaduct.ownMesh();
  steps.push(performance.now() - started);
}
steps.sort((a, b) => a - b);
console.log(`viaduct on a curve at 1:87 (${arches} parts): buildParts p50 ${p50.toFixed(1)} ms (${(p50 / 16.7).toFixed(2)} frames), p95 ${p95.toFixed(1)} ms (${(p95 / 16.7).toFixed(2)} frames); step with the draft p50 ${steps[100].toFixed(1)} ms (${(steps[100] / 16.7).toFixed(2)} frames), p95 ${steps[190].toFixed(1)} ms (${(steps[190] / 16.7).toFixed(2)} frames); goal under one frame; allocated per step ${await allocationPerStepMiB((step) => {
  viaduct.parameters.set("deckWidth", "f", 5600 + (step % 20) * 10);
  api.VIADUCT.buildParts(viaduct.view(), scale);
})} MiB (heap objects)`);
printPeakMemory();
