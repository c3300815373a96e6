// Benchmark of the mesh buffer reader and writer in WebAssembly: the same
// 1,000,000-triangle buffers as bench/wire_bench.cpp, decoded and encoded by
// the wire benchmark module (target tessel_wire_bench_wasm of the
// WebAssembly configuration), against one copy of the buffer into a new
// list inside the module. Encoding alone is timed as the difference between
// decoding once and encoding five times and decoding without encoding. Prints milliseconds per run, the ratio to the
// copy, and the module's peak memory.
//
//   node tessel/bench/wire_bench.mjs <tessel_wire_bench.wasm> [runs]
import { readFileSync } from 'node:fs';
import { performance } from 'node:perf_hooks';

const COLUMNS = 1000;
const ROWS = 500;

function gridBuffer(everyList) {
  const v = (COLUMNS + 1) * (ROWS + 1);
  const t = 2 * COLUMNS * ROWS;
  const materials = Buffer.from('[{"name":"ground","texture":"grass.png","scale":0.5}]');
  const size = 12 + 16 + materials.length + 12 * t + 24 * v + (everyList ? (4 + 12 + 8) * v : 0);
  const b = Buffer.alloc(size);
  let at = 0;
  const u32 = (x) => { b.writeUInt32LE(x, at); at += 4; };
  const f32 = (x) => { b.writeFloatLE(x, at); at += 4; };
  const f64 = (x) => { b.writeDoubleLE(x, at); at += 8; };
  b.write('MMSH', 0, 'latin1');
  at = 4;
  u32(1);
  u32(1);
  u32(everyList ? 7 : 0);
  u32(v);
  u32(t);
  u32(materials.length);
  materials.copy(b, at);
  at += materials.length;
  for (let r = 0; r < ROWS; r++) {
    for (let c = 0; c < COLUMNS; c++) {
      const a = r * (COLUMNS + 1) + c;
      const d = a + COLUMNS + 1;
      [a, a + 1, d + 1, a, d + 1, d].forEach(u32);
    }
  }
  const xs = [];
  for (let r = 0; r <= ROWS; r++) {
    for (let c = 0; c <= COLUMNS; c++) {
      xs.push([c * 0.1, r * 0.1]);
      f64(c * 0.1);
      f64(r * 0.1);
      f64(0.01 * ((r * 7 + c * 13) % 29));
    }
  }
  if (everyList) {
    for (let i = 0; i < v; i++) u32(0);
    for (let i = 0; i < v; i++) { f32(0); f32(0.6); f32(0.8); }
    for (const [x, y] of xs) { f32(x); f32(y); }
  }
  if (at !== size) throw new Error(`buffer size ${at} != ${size}`);
  return b;
}

function millisecondsOf(fn) {
  const start = performance.now();
  fn();
  return performance.now() - start;
}

if (process.argv.length < 3) {
  console.error('usage: node wire_bench.mjs <tessel_wire_bench.wasm> [runs]');
  process.exit(2);
}
const runs = Number(process.argv[3] ?? 20);
const instance = new WebAssembly.Instance(new WebAssembly.Module(readFileSync(process.argv[2])), {});
const { memory, bench_alloc: alloc, bench_copy: copy, bench_decode: decode, bench_decode_encode: decodeEncode } = instance.exports;

for (const everyList of [false, true]) {
  const bytes = gridBuffer(everyList);
  const address = alloc(bytes.length);
  if (address === 0) throw new Error('bench_alloc: out of memory');
  new Uint8Array(memory.buffer, address, bytes.length).set(bytes);
  if (decode(address, bytes.length) !== 1) throw new Error('the buffer does not decode');
  if (decodeEncode(address, bytes.length, 1) !== bytes.length) throw new Error('the buffer does not encode to its length');
  // Each run times the reference and the operations side by side, so that
  // the ratios hold when the machine's load changes during the benchmark.
  let copyMs = 0;
  let decodeMs = 0;
  let bothMs = 0;
  let encodeMs = 0;
  for (let i = 0; i < runs; i++) {
    copyMs += millisecondsOf(() => copy(address, bytes.length)) / runs;
    decodeMs += millisecondsOf(() => decode(address, bytes.length)) / runs;
    bothMs += millisecondsOf(() => decodeEncode(address, bytes.length, 1)) / runs;
    const fiveEncodes = millisecondsOf(() => decodeEncode(address, bytes.length, 5));
    encodeMs += (fiveEncodes - millisecondsOf(() => decodeEncode(address, bytes.length, 0))) / 5 / runs;
  }
  const label = everyList ? 'every list' : 'triangles and positions';
  const copies = (ms) => `${ms.toFixed(2)} ms (${(ms / copyMs).toFixed(2)} copies)`;
  console.log(`${label}, ${(bytes.length / 1e6).toFixed(1)} MB: copy ${copyMs.toFixed(2)} ms, decode ${copies(decodeMs)}, `
    + `encode ${copies(encodeMs)}, decode+encode ${copies(bothMs)}`);
}
console.log(`peak module memory: ${(memory.buffer.byteLength / 2 ** 20).toFixed(0)} MiB`);
