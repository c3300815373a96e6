// Checks that the WebAssembly build of the planar kernel gives the same
// answers as the native one: builds tests/geom2d_wasm/summaries_main.cpp with
// the kernel's sources for wasm32-wasi (the compiler, target, sysroot and
// defines of the WebAssembly module), runs it under node's WASI and compares
// its summaries, line by line, with tests/data/geom2d_property_summaries.txt,
// which the native test checks too.
//
//   node tessel/tests/geom2d_wasm_check.mjs [work-directory]
//
// Exits 0 when every line matches, 1 otherwise.
import { execFileSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WASI } from 'node:wasi';

const testsDir = dirname(fileURLToPath(import.meta.url));
const tesselDir = dirname(testsDir);
const workDir = process.argv[2] ?? mkdtempSync(join(tmpdir(), 'geom2d-wasm-'));
const keepWorkDir = process.argv[2] !== undefined;

function kernelSources() {
  const dir = join(tesselDir, 'src', 'geom2d');
  return readdirSync(dir).filter((name) => name.endsWith('.cpp')).map((name) => join(dir, name));
}

function buildModule() {
  const output = join(workDir, 'geom2d_summaries.wasm');
  execFileSync('clang++-14', [
    '--target=wasm32-wasi', '--sysroot=/usr', '-std=c++20', '-O2', '-fno-exceptions',
    '-Wall', '-Wextra', '-Werror', '-DTESSEL_SERIAL=1', '-fuse-ld=lld',
    `-I${join(tesselDir, 'src')}`, `-I${testsDir}`,
    join(testsDir, 'geom2d_wasm', 'summaries_main.cpp'), ...kernelSources(),
    '-o', output,
  ], { stdio: 'inherit' });
  return output;
}

// Runs the module with its standard output redirected to a file, since WASI
// writes to file descriptors.
async function runModule(modulePath) {
  const outputPath = join(workDir, 'summaries.txt');
  const fd = openSync(outputPath, 'w');
  try {
    const wasi = new WASI({ version: 'preview1', args: ['geom2d_summaries'], env: {}, stdout: fd });
    const module = await WebAssembly.compile(readFileSync(modulePath));
    const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
    const code = wasi.start(instance);
    if (code !== 0) throw new Error(`geom2d_summaries: exit code ${code}`);
  } finally {
    closeSync(fd);
  }
  return readFileSync(outputPath, 'utf8');
}

function caseLines(text) {
  return text.split('\n').filter((line) => line.length > 0 && !line.startsWith('#'));
}

try {
  const actual = caseLines(await runModule(buildModule()));
  const expected = caseLines(readFileSync(join(testsDir, 'data', 'geom2d_property_summaries.txt'), 'utf8'));
  let mismatches = 0;
  const count = Math.max(actual.length, expected.length);
  for (let i = 0; i < count; i += 1) {
    if (actual[i] !== expected[i]) {
      mismatches += 1;
      console.log(`differs: native "${expected[i] ?? ''}" vs WebAssembly "${actual[i] ?? ''}"`);
    }
  }
  console.log(`geom2d WebAssembly check: ${count - mismatches} of ${count} cases match`);
  process.exitCode = mismatches === 0 ? 0 : 1;
} finally {
  if (!keepWorkDir) rmSync(workDir, { recursive: true, force: true });
}
