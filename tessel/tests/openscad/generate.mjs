// Regenerates the OpenSCAD reference cases: each cases/<name>.scad draws
// operand A (part = "a") and operand B (part = "b"). OpenSCAD renders both
// to binary STL; their coordinates are snapped to multiples of 2^-20 (exact
// in single precision below 16, and the grid OpenSCAD itself works on), so
// that the committed operands are exactly the triangles OpenSCAD imports
// again for the reference: the union, difference and intersection of
// import("A") and import("B"), whose volumes index.json keeps.
//
// Needs the Debian package openscad (its examples are used through
// OPENSCADPATH). Run from anywhere: node tessel/tests/openscad/generate.mjs [names...]
import { execFile } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';

const run = promisify(execFile);
const here = dirname(fileURLToPath(import.meta.url));
const casesDir = join(here, 'cases');
const examples = '/usr/share/openscad/examples';
const grid = 2 ** 20;
const limit = 16;
const operations = { union: 'union', subtract: 'difference', intersect: 'intersection' };

async function openscad(args) {
  await run('openscad', args, { env: { ...process.env, OPENSCADPATH: examples }, maxBuffer: 1 << 26 });
}

// The triangles of a binary STL as arrays of nine numbers.
function readStl(path) {
  const bytes = readFileSync(path);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const count = view.getUint32(80, true);
  if (bytes.length !== 84 + 50 * count) throw new Error(`${path}: not a binary STL`);
  const triangles = [];
  for (let t = 0; t < count; ++t) {
    const corners = [];
    for (let k = 0; k < 9; ++k) corners.push(view.getFloat32(84 + 50 * t + 12 + 4 * k, true));
    triangles.push(corners);
  }
  return triangles;
}

function writeStl(path, triangles) {
  const bytes = Buffer.alloc(84 + 50 * triangles.length);
  bytes.write('tessel reference operand', 0, 'ascii');
  bytes.writeUInt32LE(triangles.length, 80);
  triangles.forEach((corners, t) => {
    corners.forEach((value, k) => bytes.writeFloatLE(value, 84 + 50 * t + 12 + 4 * k));
  });
  writeFileSync(path, bytes);
}

function snapped(triangles, what) {
  const out = [];
  for (const corners of triangles) {
    const s = corners.map((v) => {
      if (!(Math.abs(v) < limit)) throw new Error(`${what}: coordinate ${v} not below ${limit}`);
      return Math.round(v * grid) / grid;
    });
    const key = (i) => `${s[3 * i]},${s[3 * i + 1]},${s[3 * i + 2]}`;
    if (key(0) === key(1) || key(1) === key(2) || key(2) === key(0)) continue;
    out.push(s);
  }
  return out;
}

function volume(triangles) {
  let sum = 0;
  for (const [ax, ay, az, bx, by, bz, cx, cy, cz] of triangles) {
    sum += ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
  }
  return sum / 6;
}

async function generate(name, scratch) {
  const source = join(casesDir, `${name}.scad`);
  const counts = {};
  for (const part of ['a', 'b']) {
    const raw = join(scratch, `${name}.${part}.raw.stl`);
    await openscad(['-o', raw, '--export-format', 'binstl', '-D', `part="${part}"`, source]);
    const triangles = snapped(readStl(raw), `${name} ${part}`);
    writeStl(join(casesDir, `${name}.${part}.stl`), triangles);
    counts[part] = triangles.length;
  }
  const volumes = {};
  for (const [op, scadOp] of Object.entries(operations)) {
    const script = join(scratch, `${name}.${op}.scad`);
    const a = join(casesDir, `${name}.a.stl`), b = join(casesDir, `${name}.b.stl`);
    writeFileSync(script, `${scadOp}() { import("${a}"); import("${b}"); }\n`);
    const out = join(scratch, `${name}.${op}.stl`);
    await openscad(['-o', out, '--export-format', 'binstl', script]);
    volumes[op] = volume(readStl(out));
  }
  console.log(`${name}: ${counts.a} + ${counts.b} triangles`, volumes);
  return { name, triangles: [counts.a, counts.b], volumes };
}

const wanted = process.argv.slice(2);
const names = readdirSync(casesDir)
  .filter((f) => f.endsWith('.scad'))
  .map((f) => basename(f, '.scad'))
  .filter((n) => wanted.length === 0 || wanted.includes(n))
  .sort();
const indexPath = join(here, 'index.json');
let index = [];
try {
  index = JSON.parse(readFileSync(indexPath, 'utf8'));
} catch {
  index = [];
}
const scratch = mkdtempSync(join(tmpdir(), 'tessel-openscad-'));
try {
  const queue = [...names];
  const workers = Array.from({ length: 3 }, async () => {
    for (let name = queue.shift(); name !== undefined; name = queue.shift()) {
      const entry = await generate(name, scratch);
      index = index.filter((e) => e.name !== name).concat([entry]);
    }
  });
  await Promise.all(workers);
} finally {
  rmSync(scratch, { recursive: true, force: true });
}
index.sort((x, y) => (x.name < y.name ? -1 : x.name > y.name ? 1 : 0));
writeFileSync(indexPath, JSON.stringify(index, null, 1) + '\n');
