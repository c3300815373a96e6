// Terrain benchmark: the closed block of a 400 x 400 terrain against one copy
// pass over the same vertex and index bytes; a brush move (stroke step,
// seams, re-mesh of both blocks) on two 128 x 128 blocks against a 60 Hz
// frame; contour lines per level of the 400 x 400 grid, side by side with
// d3-contour's marching squares over the same 401 x 401 heights (goal within
// 2x). Prints milliseconds (best of five after warming up) and peak memory.
// Usage: node bench/terrain_bench.mjs
import { contours } from "d3-contour";
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const api = await importEntry(
  `
export { ParametricTerrain, TERRAIN } from "./sim/terrain/parametric_terrain";
export { applyBrush, findSeams, reconcileSeams, sculptBlock } from "./sim/terrain/sculpting";
export { contourLines } from "./sim/terrain/contours";
export { Vec3 } from "./platform/core/vec3";
`,
  "terrain-bench",
);

function best(run, times = 5) {
  run();
  let ms = Infinity;
  for (let i = 0; i < times; i++) {
    const start = performance.now();
    run();
    ms = Math.min(ms, performance.now() - start);
  }
  return ms;
}

function terrain(res, size, x = 0) {
  const block = new api.ParametricTerrain();
  block.parameters.set("resX", "i", res);
  block.parameters.set("resY", "i", res);
  block.parameters.set("sizeX", "f", size);
  block.parameters.set("sizeY", "f", size);
  block.position = new api.Vec3(x, 0, 0);
  const values = new Float32Array((res + 1) * (res + 1));
  for (let j = 0; j <= res; j++) for (let i = 0; i <= res; i++) values[j * (res + 1) + i] = 2000 + 1500 * Math.sin(i / 17) * Math.cos(j / 23) + 300 * Math.sin(i / 3 + j / 5);
  block.setHeights(values);
  return block;
}

const big = terrain(400, 400000);
big.parameters.set("surfacePalette", "s", "alpine");
let mesh;
const meshMs = best(() => {
  [mesh] = api.TERRAIN.buildParts(big.view());
});
const elementMs = best(() => {
  big.heightsChanged();
  big.mesh();
});
const typed = mesh.typedVertices();
const bytes = [typed.positions, typed.normals, typed.uvs, typed.materials, mesh.readTriangles()];
const copyMs = best(() => {
  for (const array of bytes) array.slice();
});
const total = bytes.reduce((sum, array) => sum + array.byteLength, 0);
console.log(`400 x 400 mesh: ${mesh.vertexCount} vertices, ${mesh.triangleCount} triangles, ${meshMs.toFixed(1)} ms; one copy pass over its ${(total / 1e6).toFixed(1)} MB ${copyMs.toFixed(2)} ms; ratio ${(meshMs / copyMs).toFixed(1)}; through the element (merge and frame copies) ${elementMs.toFixed(1)} ms`);

const left = terrain(128, 12800);
const right = terrain(128, 12800, 12800);
const blocks = [api.sculptBlock(left), api.sculptBlock(right)];
const seams = api.findSeams(blocks);
let x = 12000;
const strokeMs = best(() => {
  x = x === 12000 ? 13600 : 12000;
  api.applyBrush(blocks, new api.Vec3(x, 6400, 0), { brush: "raise", radius: 2000, strength: 5, inverted: false, target: 0 });
  api.reconcileSeams(seams);
  left.mesh();
  right.mesh();
}, 20);
console.log(`brush move on two 128 x 128 blocks (${seams.length} seam): ${strokeMs.toFixed(2)} ms (a 60 Hz frame is 16.7 ms)`);

const grid = big.heights();
const levels = [1000, 2000, 3000];
let ourSegments = 0;
const contourMs = best(() => {
  ourSegments = 0;
  for (const level of levels) for (const line of api.contourLines(grid, 400000, 400000, level)) ourSegments += line.length - 1;
}) / levels.length;
// d3-contour takes the heights row by row, x fastest, as the grid keeps them; its rings close along the border.
const peer = contours().size([grid.resX + 1, grid.resY + 1]).smooth(true);
const heights = Array.from(grid.values);
let peerSegments = 0;
const peerMs = best(() => {
  peerSegments = 0;
  for (const level of levels) for (const polygon of peer.thresholds([level])(heights)[0].coordinates) for (const ring of polygon) peerSegments += ring.length - 1;
}) / levels.length;
console.log(`contours of the 400 x 400 grid: ${contourMs.toFixed(2)} ms per level (${ourSegments} segments); d3-contour ${peerMs.toFixed(2)} ms per level (${peerSegments} segments, closed along the border); ratio ${(contourMs / peerMs).toFixed(2)} (goal within 2x)`);
printPeakMemory();
