// Times triangulatePolygon against the npm package earcut on the same
// outlines and prints the ratios. The outlines come from triangulate_tool,
// which this script builds twice from the library's sources: natively (g++
// -O2, as the library's release build) and for wasm32-wasi (clang 14, as the
// WebAssembly module; run here under node's WASI). earcut runs in this node
// process on the points the native tool wrote.
//
//   npm ci && node compare.mjs [--sizes=1000,10000] [--shapes=star,blob,spiral] [--repeats=9]
//
// The goal: at 10,000 vertices the native triangulation takes at most 3
// times as long as earcut on the same outline.
import { execFileSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WASI } from 'node:wasi';
import earcut from 'earcut';

const here = dirname(fileURLToPath(import.meta.url));
const tessel = join(here, '..', '..');

function option(name, fallback) {
  const arg = process.argv.find((a) => a.startsWith(`--${name}=`));
  return arg ? arg.slice(name.length + 3) : fallback;
}
const sizes = option('sizes', '1000,10000').split(',').map(Number);
const shapes = option('shapes', 'star,blob,spiral').split(',');
const repeats = Math.max(1, Number(option('repeats', '9')));

const work = mkdtempSync(join(tmpdir(), 'earcut-compare-'));

function kernelSources() {
  const dir = join(tessel, 'src', 'geom2d');
  return readdirSync(dir).filter((f) => f.endsWith('.cpp')).map((f) => join(dir, f));
}

function buildTools() {
  const common = ['-std=c++20', '-O2', `-I${join(tessel, 'src')}`, `-I${join(tessel, 'tests')}`,
    join(here, 'triangulate_tool.cpp'), ...kernelSources()];
  const native = join(work, 'triangulate_tool');
  execFileSync('g++', [...common, '-o', native], { stdio: 'inherit' });
  const wasm = join(work, 'triangulate_tool.wasm');
  execFileSync('clang++-14', ['--target=wasm32-wasi', '--sysroot=/usr', '-fno-exceptions',
    '-DTESSEL_SERIAL=1', '-fuse-ld=lld', ...common, '-o', wasm], { stdio: 'inherit' });
  return { native, wasm: new WebAssembly.Module(readFileSync(wasm)) };
}

function runNative(tool, shape, n, outlinePath) {
  return JSON.parse(execFileSync(tool, [shape, String(n), outlinePath, String(repeats)], { encoding: 'utf8' }));
}

// WASI writes to file descriptors, so the tool's line goes through a file.
function runWasm(module, shape, n) {
  const outputPath = join(work, 'wasm-output.json');
  const fd = openSync(outputPath, 'w');
  try {
    const wasi = new WASI({ version: 'preview1', args: ['triangulate_tool', shape, String(n), '-', String(repeats)],
      env: {}, stdout: fd });
    const code = wasi.start(new WebAssembly.Instance(module, wasi.getImportObject()));
    if (code !== 0) throw new Error(`triangulate_tool.wasm: exit code ${code}`);
  } finally {
    closeSync(fd);
  }
  return JSON.parse(readFileSync(outputPath, 'utf8'));
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function runEarcut(outlinePath) {
  const bytes = readFileSync(outlinePath);
  const coords = Array.from(new Float64Array(bytes.buffer, bytes.byteOffset, bytes.length / 8));
  earcut(coords);
  const times = [];
  let triangles = 0;
  for (let r = 0; r < repeats; r += 1) {
    const start = performance.now();
    triangles = earcut(coords).length / 3;
    times.push(performance.now() - start);
  }
  return { triangles, medianMs: median(times) };
}

try {
  const tools = buildTools();
  console.log(`median of ${repeats} runs each; ratio = triangulatePolygon time / earcut time`);
  console.log(['shape', 'vertices', 'native ms', 'wasm ms', 'earcut ms', 'native/earcut', 'wasm/earcut',
    'triangles (ours/earcut)'].join('\t'));
  for (const shape of shapes) {
    for (const n of sizes) {
      const outlinePath = join(work, `${shape}-${n}.bin`);
      const native = runNative(tools.native, shape, n, outlinePath);
      const wasm = runWasm(tools.wasm, shape, n);
      const reference = runEarcut(outlinePath);
      console.log([shape, native.n, native.medianMs.toFixed(3), wasm.medianMs.toFixed(3),
        reference.medianMs.toFixed(3), (native.medianMs / reference.medianMs).toFixed(2),
        (wasm.medianMs / reference.medianMs).toFixed(2), `${native.triangles}/${reference.triangles}`].join('\t'));
    }
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
