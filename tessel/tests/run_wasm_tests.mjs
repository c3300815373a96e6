// The tests of the WebAssembly build of the mesh library: its interface (no
// imports, exactly the five exports, version 1, allocation failure answered
// as 0, request buffers and results released on every path) and the shared
// corpus. Ends with the line "N passed, N failed"; exits non-zero on failure.
//
//   node tessel/tests/run_wasm_tests.mjs <tessel.wasm>
import { readFileSync } from 'node:fs';
import { instantiate, runCorpus, runRequest } from './run_corpus_wasm.mjs';

const EXPORTS = ['memory', 'tessel_alloc', 'tessel_free_result', 'tessel_run', 'tessel_version'];

function request(header, meshBuffer) {
  const h = Buffer.from(header, 'utf8');
  const fixed = Buffer.alloc(12);
  fixed.write('MOPR', 0, 'latin1');
  fixed.writeUInt32LE(1, 4);
  fixed.writeUInt32LE(h.length, 8);
  return Buffer.concat([fixed, h, meshBuffer]);
}

function emptyMeshBuffer() {
  const b = Buffer.alloc(12);
  b.write('MMSH', 0, 'latin1');
  b.writeUInt32LE(1, 4);
  return b;
}

const checks = [
  ['the module imports nothing', (wasmPath) => {
    const imports = WebAssembly.Module.imports(new WebAssembly.Module(readFileSync(wasmPath)));
    if (imports.length !== 0) throw new Error(`imports ${JSON.stringify(imports)}`);
  }],
  ['the module exports exactly memory and the four functions', (wasmPath) => {
    const names = WebAssembly.Module.exports(new WebAssembly.Module(readFileSync(wasmPath))).map((e) => e.name).sort();
    if (JSON.stringify(names) !== JSON.stringify(EXPORTS)) throw new Error(`exports ${JSON.stringify(names)}`);
  }],
  ['tessel_version is 1', (wasmPath) => {
    const version = instantiate(wasmPath).exports.tessel_version();
    if (version !== 1) throw new Error(`version ${version}`);
  }],
  ['tessel_alloc answers 0 for more memory than the module can have', (wasmPath) => {
    const { tessel_alloc: alloc } = instantiate(wasmPath).exports;
    const address = alloc(0xfffffff0);
    if (address !== 0) throw new Error(`answered ${address}`);
    if (alloc(16) === 0) throw new Error('a small allocation failed afterwards');
  }],
  ['requests and results are released on every path', (wasmPath) => {
    const instance = instantiate(wasmPath);
    const big = Buffer.alloc(1 << 20);
    const requests = [
      request('{"op":"union"}', emptyMeshBuffer()),  // a reply
      request(`{"op":"${'x'.repeat(1 << 16)}"}`, emptyMeshBuffer()),  // a long error text
      request('{', emptyMeshBuffer()),  // a decode error
      Buffer.concat([request('{"op":"union","pad":0}', emptyMeshBuffer()), big]),
      Buffer.alloc(0),
    ];
    const round = () => requests.forEach((r) => runRequest(instance, r));
    for (let i = 0; i < 5; i++) round();
    const settled = instance.exports.memory.buffer.byteLength;
    for (let i = 0; i < 200; i++) round();
    const after = instance.exports.memory.buffer.byteLength;
    if (after !== settled) throw new Error(`memory grew from ${settled} to ${after} bytes`);
  }],
];

if (process.argv.length !== 3) {
  console.error('usage: node run_wasm_tests.mjs <tessel.wasm>');
  process.exit(2);
}
const wasmPath = process.argv[2];
let passed = 0;
let failed = 0;
for (const [name, check] of checks) {
  try {
    check(wasmPath);
    passed++;
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}
try {
  const corpus = runCorpus(instantiate(wasmPath));
  for (const f of corpus.failures) console.log(`FAIL corpus ${f}`);
  passed += corpus.passed;
  failed += corpus.failed;
} catch (e) {
  failed++;
  console.log(`FAIL corpus: ${e.message}`);
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
