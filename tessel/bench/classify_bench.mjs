// Benchmark of "classify" in the WebAssembly module (tessel.wasm, serial by
// build): the meshes of bench/classify_bench.cpp, a closed UV sphere and an
// open terrain grid of 100,000 and 1,000,000 triangles, with and without the
// self-intersection search. Each case runs in a fresh instance, so the
// module memory printed after it is that case's peak (module memory only
// grows). Prints milliseconds per request, the counts read back from the
// report as a check, and the memory.
//
//   node tessel/bench/classify_bench.mjs <tessel.wasm> [runs]
import { performance } from 'node:perf_hooks';
import { instantiate, runRequest } from '../tests/run_corpus_wasm.mjs';
import { meshRequest } from './mesh_request.mjs';

// slices x (stacks - 1) x 2 triangles, as in classify_bench.cpp.
function sphere(slices, stacks) {
  const positions = [0, 0, 1];
  for (let j = 1; j < stacks; j++) {
    const theta = (Math.PI * j) / stacks;
    for (let i = 0; i < slices; i++) {
      const phi = (2 * Math.PI * i) / slices;
      positions.push(Math.sin(theta) * Math.cos(phi), Math.sin(theta) * Math.sin(phi), Math.cos(theta));
    }
  }
  const bottom = positions.length / 3;
  positions.push(0, 0, -1);
  const ring = (j, i) => 1 + (j - 1) * slices + (i % slices);
  const triangles = [];
  for (let i = 0; i < slices; i++) triangles.push(0, ring(1, i), ring(1, i + 1), bottom, ring(stacks - 1, i + 1), ring(stacks - 1, i));
  for (let j = 1; j + 1 < stacks; j++) {
    for (let i = 0; i < slices; i++) {
      triangles.push(ring(j, i), ring(j + 1, i), ring(j + 1, i + 1), ring(j, i), ring(j + 1, i + 1), ring(j, i + 1));
    }
  }
  return { positions, triangles };
}

// columns x rows x 2 triangles of a height field, as in classify_bench.cpp.
function terrain(columns, rows) {
  const positions = [];
  for (let r = 0; r <= rows; r++) {
    for (let c = 0; c <= columns; c++) positions.push(c * 0.1, r * 0.1, 0.01 * ((r * 7 + c * 13) % 29));
  }
  const triangles = [];
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < columns; c++) {
      const a = r * (columns + 1) + c;
      const d = a + columns + 1;
      triangles.push(a, a + 1, d + 1, a, d + 1, d);
    }
  }
  return { positions, triangles };
}

if (process.argv.length < 3) {
  console.error('usage: node classify_bench.mjs <tessel.wasm> [runs]');
  process.exit(2);
}
const wasmPath = process.argv[2];
const runs = Number(process.argv[3] ?? 3);
const meshes = [
  ['sphere', 100000, () => sphere(250, 201)],
  ['sphere', 1000000, () => sphere(1000, 501)],
  ['terrain', 100000, () => terrain(250, 200)],
  ['terrain', 1000000, () => terrain(1000, 500)],
];
for (const [kind, count, make] of meshes) {
  const { positions, triangles } = make();
  for (const dsi of [false, true]) {
    const request = meshRequest(dsi ? '{"op":"classify"}' : '{"op":"classify","dsi":false}', [{ positions, triangles }]);
    const instance = instantiate(wasmPath);
    let total = 0;
    let reply;
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      reply = runRequest(instance, request);
      total += performance.now() - start;
    }
    if (!reply.ok) throw new Error(`classify failed: ${Buffer.from(reply.bytes).toString()}`);
    const report = JSON.parse(Buffer.from(reply.bytes).toString());
    const memory = instance.exports.memory.buffer.byteLength / 2 ** 20;
    console.log(`${kind} ${count} triangles, dsi ${dsi}: ${(total / runs).toFixed(0)} ms, `
      + `${report.watertightClass}, selfIntersectionCount ${report.selfIntersectionCount}, module memory ${memory.toFixed(0)} MiB`);
  }
}
