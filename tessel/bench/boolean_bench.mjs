// Benchmark of the boolean engine in WebAssembly against the manifold-3d
// package (a public mesh boolean library, also WebAssembly) in the same node
// process: a UV sphere minus a translated UV sphere at 2 x 5,000,
// 2 x 50,000 and 2 x 200,000 triangles, and a plate minus one mesh of 100,
// 400 or 1,000 cylinders through it (16 sides each, on a unit grid), with
// the default and the "implicit" plane handling, and the union of 336 small
// parts of a 24-stand ring building (per stand a floor slab, a 1/1000-high
// gate sill on the floor's plane, gate posts, a lintel, walls, columns and
// roof slabs, turned about the ring's centre: closed parts that share faces
// and planes). Times the module's whole request
// (decoding, the subtraction, the clean-up, encoding) against manifold-3d
// building both solids from the same meshes, subtracting and reading the
// result back. Prints milliseconds per run (the median of the runs), the
// ratio (goal: at most 2), both result triangle counts, the module's memory
// and the process's peak resident memory.
//
//   node tessel/bench/boolean_bench.mjs <tessel.wasm> <manifold-3d folder> [runs]
//
// The manifold-3d folder is an installed copy of the package
// (npm install manifold-3d in a scratch folder gives node_modules/manifold-3d).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { pathToFileURL } from 'node:url';
import { resourceUsage } from 'node:process';
import { meshRequest } from './mesh_request.mjs';

const SIZES = [
  { triangles: 5000, slices: 100, stacks: 26 },
  { triangles: 50000, slices: 250, stacks: 101 },
  { triangles: 200000, slices: 500, stacks: 201 },
];

function sphere([cx, cy, cz], r, slices, stacks) {
  const positions = [cx, cy, cz + r];
  for (let j = 1; j < stacks; j++) {
    const polar = (Math.PI * j) / stacks;
    for (let i = 0; i < slices; i++) {
      const azimuth = (2 * Math.PI * i) / slices;
      positions.push(cx + r * Math.sin(polar) * Math.cos(azimuth), cy + r * Math.sin(polar) * Math.sin(azimuth), cz + r * Math.cos(polar));
    }
  }
  const south = positions.length / 3;
  positions.push(cx, cy, cz - r);
  const ring = (j, i) => 1 + (j - 1) * slices + (i % slices);
  const triangles = [];
  for (let i = 0; i < slices; i++) triangles.push(0, ring(1, i), ring(1, i + 1));
  for (let j = 1; j + 1 < stacks; j++) {
    for (let i = 0; i < slices; i++) triangles.push(ring(j, i), ring(j + 1, i), ring(j + 1, i + 1), ring(j, i), ring(j + 1, i + 1), ring(j, i + 1));
  }
  for (let i = 0; i < slices; i++) triangles.push(ring(stacks - 1, i), south, ring(stacks - 1, i + 1));
  return { positions: Float64Array.from(positions), triangles: Uint32Array.from(triangles) };
}

// The box [lo, hi] in 12 triangles, facing out.
function box(lo, hi) {
  const positions = [];
  for (let i = 0; i < 8; i++) positions.push(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]);
  const triangles = [0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5];
  return { positions: Float64Array.from(positions), triangles: Uint32Array.from(triangles) };
}

// `holes` cylinders of radius 0.3 and 16 sides around (0.5 + column,
// 0.5 + row), from z = -0.5 to 1.5, in one mesh; the caps are fans from
// their centres.
function cylinderGrid(holes, columns) {
  const sides = 16;
  const positions = [];
  const triangles = [];
  for (let k = 0; k < holes; k++) {
    const cx = 0.5 + (k % columns), cy = 0.5 + Math.floor(k / columns);
    const base = positions.length / 3;
    for (let i = 0; i < sides; i++) {
      const a = (2 * Math.PI * i) / sides;
      positions.push(cx + 0.3 * Math.cos(a), cy + 0.3 * Math.sin(a), -0.5, cx + 0.3 * Math.cos(a), cy + 0.3 * Math.sin(a), 1.5);
    }
    const bottom = base + 2 * sides;
    positions.push(cx, cy, -0.5, cx, cy, 1.5);
    for (let i = 0; i < sides; i++) {
      const j = base + 2 * ((i + 1) % sides), c = base + 2 * i;
      triangles.push(c, j, j + 1, c, j + 1, c + 1, bottom, j, c, bottom + 1, c + 1, j + 1);
    }
  }
  return { positions: Float64Array.from(positions), triangles: Uint32Array.from(triangles) };
}

function runTessel(instance, request) {
  const { memory, tessel_alloc: alloc, tessel_run: run, tessel_free_result: freeResult } = instance.exports;
  const address = alloc(request.length);
  if (address === 0) throw new Error('tessel_alloc: out of memory');
  new Uint8Array(memory.buffer, address, request.length).set(request);
  const record = run(address, request.length);
  const [data, length, ok] = new Uint32Array(memory.buffer, record, 3);
  const view = new DataView(memory.buffer, data, length);
  if (ok !== 1) throw new Error(`tessel_run: ${Buffer.from(new Uint8Array(memory.buffer, data, length)).toString()}`);
  const triangles = view.getUint32(20, true);
  freeResult(record);
  return triangles;
}

// One stand's boxes in its own frame (x radial, y across), [lo, hi] each.
const STAND_BOXES = [
  [[11000, -1500, -100], [23000, 1500, 0]],
  [[11000, -1200, 0], [11400, 1200, 1]],
  [[11000, -1500, 0], [11400, -1200, 6000]],
  [[11000, 1200, 0], [11400, 1500, 6000]],
  [[11000, -1200, 5000], [11400, 1200, 6000]],
  [[22600, -1500, 0], [23000, 1500, 6000]],
  [[11400, -1500, 0], [22600, -1300, 6000]],
  [[11400, 1300, 0], [22600, 1500, 6000]],
  [[14000, -100, 0], [14200, 100, 6000]],
  [[17000, -100, 0], [17200, 100, 6000]],
  [[20000, -100, 0], [20200, 100, 6000]],
  [[12000, -100, 0], [12200, 100, 6000]],
  [[10800, -1600, 5950], [17000, 1600, 6300]],
  [[17000, -1600, 5950], [23200, 1600, 6300]],
];

function turnedBox(lo, hi, angle) {
  const b = box(lo, hi);
  const c = Math.cos(angle);
  const s = Math.sin(angle);
  for (let k = 0; k < b.positions.length; k += 3) {
    const [x, y] = [b.positions[k], b.positions[k + 1]];
    b.positions[k] = c * x - s * y;
    b.positions[k + 1] = s * x + c * y;
  }
  return b;
}

function ringParts(stands) {
  const parts = [];
  for (let k = 0; k < stands; k++) {
    for (const [lo, hi] of STAND_BOXES) parts.push(turnedBox(lo, hi, (2 * Math.PI * k) / stands));
  }
  return parts;
}

function uniteManifold(wasm, meshes) {
  const solids = meshes.map((m) => new wasm.Manifold(new wasm.Mesh({
    numProp: 3, vertProperties: Float32Array.from(m.positions), triVerts: Uint32Array.from(m.triangles),
  })));
  const union = wasm.Manifold.union(solids);
  const triangles = union.getMesh().triVerts.length / 3;
  for (const s of [...solids, union]) s.delete();
  return triangles;
}

function runManifold(wasm, meshes) {
  const solids = meshes.map((m) => new wasm.Manifold(new wasm.Mesh({
    numProp: 3, vertProperties: Float32Array.from(m.positions), triVerts: m.triangles,
  })));
  const difference = solids[0].subtract(solids[1]);
  const mesh = difference.getMesh();
  const triangles = mesh.triVerts.length / 3;
  for (const s of [...solids, difference]) s.delete();
  return triangles;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Times both bodies, one run of each in turn after one untimed run of each
// (the engine's optimising compile and the module's memory growth happen
// there), so that a change in the machine's load falls on both alike.
function timeBoth(runs, ourBody, theirBody) {
  const bodies = [ourBody, theirBody];
  const results = bodies.map((body) => body());
  const times = [[], []];
  for (let i = 0; i < runs; i++) {
    bodies.forEach((body, k) => {
      const start = performance.now();
      results[k] = body();
      times[k].push(performance.now() - start);
    });
  }
  return times.map((list, k) => ({ ms: median(list), result: results[k] }));
}

async function main() {
  if (process.argv.length < 4) {
    console.error('usage: node boolean_bench.mjs <tessel.wasm> <manifold-3d folder> [runs]');
    process.exit(2);
  }
  const [wasmPath, manifoldDir, runsText] = process.argv.slice(2);
  const runs = Number(runsText ?? 3);
  const tessel = new WebAssembly.Instance(new WebAssembly.Module(readFileSync(wasmPath)), {});
  const manifoldModule = (await import(pathToFileURL(join(manifoldDir, 'manifold.js')).href)).default;
  const manifold = await manifoldModule();
  manifold.setup();

  console.log('size (triangles)  tessel ms  manifold ms  ratio  tessel tris  manifold tris');
  for (const size of SIZES) {
    const meshes = [sphere([0, 0, 0], 1, size.slices, size.stacks), sphere([0.5, 0.25, 0.125], 1, size.slices, size.stacks)];
    const request = meshRequest('{"op":"subtract"}', meshes);
    const [ours, theirs] = timeBoth(runs, () => runTessel(tessel, request), () => runManifold(manifold, meshes));
    console.log(`2 x ${String(size.triangles).padEnd(12)} ${ours.ms.toFixed(1).padStart(9)}  ${theirs.ms.toFixed(1).padStart(11)}  ` +
      `${(ours.ms / theirs.ms).toFixed(2).padStart(5)}  ${String(ours.result).padStart(11)}  ${String(theirs.result).padStart(13)}`);
  }
  console.log('plate minus cylinders  tessel ms  manifold ms  ratio  tessel tris  manifold tris');
  for (const holes of [100, 400, 1000]) {
    let columns = 1;
    while (columns * columns < holes) columns++;
    const meshes = [box([0, 0, 0], [columns, columns, 1]), cylinderGrid(holes, columns)];
    for (const header of ['{"op":"subtract"}', '{"op":"subtract","ph":"implicit"}']) {
      const request = meshRequest(header, meshes);
      const [ours, theirs] = timeBoth(runs, () => runTessel(tessel, request), () => runManifold(manifold, meshes));
      const label = `${holes} holes${header.includes('implicit') ? ' implicit' : ''}`;
      console.log(`${label.padEnd(21)} ${ours.ms.toFixed(1).padStart(10)}  ${theirs.ms.toFixed(1).padStart(11)}  ` +
        `${(ours.ms / theirs.ms).toFixed(2).padStart(5)}  ${String(ours.result).padStart(11)}  ${String(theirs.result).padStart(13)}`);
    }
  }
  const parts = ringParts(24);
  const [ours, theirs] = timeBoth(runs, () => runTessel(tessel, meshRequest('{"op":"union"}', parts)), () => uniteManifold(manifold, parts));
  console.log('union of parts        tessel ms  manifold ms  ratio  tessel tris  manifold tris');
  console.log(`${`${parts.length} ring parts`.padEnd(21)} ${ours.ms.toFixed(1).padStart(10)}  ${theirs.ms.toFixed(1).padStart(11)}  ` +
    `${(ours.ms / theirs.ms).toFixed(2).padStart(5)}  ${String(ours.result).padStart(11)}  ${String(theirs.result).padStart(13)}`);
  console.log(`tessel module memory ${(tessel.exports.memory.buffer.byteLength / 2 ** 20).toFixed(1)} MiB; ` +
    `peak resident memory ${(resourceUsage().maxRSS / 1024).toFixed(1)} MiB`);
}

main();
