// Checks that the WebAssembly build answers the boolean operations with the
// same bytes as the native service: builds requests (overlapping cubes,
// a cube bored by a cylinder, a fold of ten boxes, an operand with
// materials, normals and texture coordinates, two UV spheres, and operands
// that share face planes: cubes on one face, stacked and identical boxes, a
// box inside a box on a common face, a plate with 100 cut-outs and a slab on
// a 45-degree roof slope), runs each through tessel-run and through the
// module's exports, and compares the replies byte for byte; the volumes and
// areas of the cube and coplanar cases are checked too.
//
//   node tessel/tests/boolean_wasm_check.mjs <tessel.wasm> <tessel-run>
//
// Ends with the line "N passed, N failed"; exits non-zero on a failure.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { instantiate, runRequest } from './run_corpus_wasm.mjs';

class Writer {
  constructor() { this.parts = []; }
  push(size, write) { const b = Buffer.alloc(size); write(b); this.parts.push(b); return this; }
  u32(v) { return this.push(4, (b) => b.writeUInt32LE(v)); }
  f32(v) { return this.push(4, (b) => b.writeFloatLE(v)); }
  f64(v) { return this.push(8, (b) => b.writeDoubleLE(v)); }
  text(s) { this.parts.push(Buffer.from(s, 'utf8')); return this; }
  get() { return Buffer.concat(this.parts); }
}

// mesh: { triangles: [[a, b, c]], positions: [[x, y, z]], materials, vertexMaterials?, normals?, uvs? }
function meshBuffer(meshes) {
  const w = new Writer().text('MMSH').u32(1).u32(meshes.length);
  for (const m of meshes) {
    const flags = (m.vertexMaterials ? 1 : 0) | (m.normals ? 2 : 0) | (m.uvs ? 4 : 0);
    const materials = Buffer.from(JSON.stringify(m.materials ?? []), 'utf8');
    w.u32(flags).u32(m.positions.length).u32(m.triangles.length).u32(materials.length);
    w.parts.push(materials);
    for (const t of m.triangles) t.forEach((i) => w.u32(i));
    for (const p of m.positions) p.forEach((c) => w.f64(c));
    if (m.vertexMaterials) m.vertexMaterials.forEach((i) => w.u32(i));
    if (m.normals) for (const n of m.normals) n.forEach((c) => w.f32(c));
    if (m.uvs) for (const uv of m.uvs) uv.forEach((c) => w.f32(c));
  }
  return w.get();
}

function request(op, meshes) {
  const header = Buffer.from(JSON.stringify({ op }), 'utf8');
  return Buffer.concat([new Writer().text('MOPR').u32(1).u32(header.length).get(), header, meshBuffer(meshes)]);
}

function box([x0, y0, z0], [x1, y1, z1]) {
  const positions = [];
  for (let i = 0; i < 8; i++) positions.push([i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0]);
  const triangles = [[0, 2, 1], [1, 2, 3], [4, 5, 6], [5, 7, 6], [0, 1, 4], [1, 5, 4],
    [2, 6, 3], [3, 6, 7], [0, 4, 2], [2, 4, 6], [1, 3, 5], [3, 7, 5]];
  return { triangles, positions };
}

// Several boxes in one mesh.
function boxes(list) {
  const positions = [];
  const triangles = [];
  for (const [lo, hi] of list) {
    const b = box(lo, hi);
    const base = positions.length;
    positions.push(...b.positions);
    triangles.push(...b.triangles.map((t) => t.map((i) => i + base)));
  }
  return { triangles, positions };
}

// A prism along y from 0 to 3 over the triangle (0, 0), (2, 0), (1, 1) in x
// and z, its slopes built at 45 degrees by cosine and sine, n pieces along y
// and k along each slope, the gables fans around an inner point.
function roof(n, k) {
  const c = Math.cos(Math.PI / 4);
  const s = Math.sin(Math.PI / 4);
  const profile = [];
  for (let j = 0; j <= k; j++) { const t = (Math.SQRT2 * j) / k; profile.push([t * c, t * s]); }
  for (let j = k - 1; j >= 0; j--) { const t = (Math.SQRT2 * j) / k; profile.push([2 - t * c, t * s]); }
  const m = profile.length;
  const positions = [];
  for (let i = 0; i <= n; i++) for (const [x, z] of profile) positions.push([x, (3 * i) / n, z]);
  const v = (i, q) => i * m + (q % m);
  const triangles = [];
  for (let i = 0; i < n; i++) {
    for (let q = 0; q < m; q++) triangles.push([v(i, q), v(i, q + 1), v(i + 1, q + 1)], [v(i, q), v(i + 1, q + 1), v(i + 1, q)]);
  }
  for (const i of [0, n]) {
    const centre = positions.length;
    positions.push([1, (3 * i) / n, 0.3]);
    for (let q = 0; q < m; q++) triangles.push(i === 0 ? [centre, v(i, q + 1), v(i, q)] : [centre, v(i, q), v(i, q + 1)]);
  }
  return { triangles, positions };
}

// A slab standing on the roof's left slope over t in [t0, t1] along it and
// y in [y0, y1], rising by the thickness along the slope's normal.
function slopeSlab(t0, t1, y0, y1, thickness) {
  const c = Math.cos(Math.PI / 4);
  const s = Math.sin(Math.PI / 4);
  const positions = [];
  for (let i = 0; i < 8; i++) {
    const t = i & 1 ? t1 : t0;
    const y = i & 2 ? y1 : y0;
    const h = i & 4 ? thickness : 0;
    positions.push([t * c - h * s, y, t * s + h * c]);
  }
  return { triangles: box([0, 0, 0], [1, 1, 1]).triangles, positions };
}

function cylinder(cx, cy, r, z0, z1, sides) {
  const positions = [];
  const triangles = [];
  for (let i = 0; i < sides; i++) {
    const a = (2 * Math.PI * i) / sides;
    positions.push([cx + r * Math.cos(a), cy + r * Math.sin(a), z0], [cx + r * Math.cos(a), cy + r * Math.sin(a), z1]);
  }
  const bottom = positions.length;
  positions.push([cx, cy, z0], [cx, cy, z1]);
  for (let k = 0; k < sides; k++) {
    const j = (k + 1) % sides;
    triangles.push([2 * k, 2 * j, 2 * j + 1], [2 * k, 2 * j + 1, 2 * k + 1], [bottom, 2 * j, 2 * k], [bottom + 1, 2 * k + 1, 2 * j + 1]);
  }
  return { triangles, positions };
}

function sphere([cx, cy, cz], r, slices, stacks) {
  const positions = [[cx, cy, cz + r]];
  for (let j = 1; j < stacks; j++) {
    const polar = (Math.PI * j) / stacks;
    for (let i = 0; i < slices; i++) {
      const azimuth = (2 * Math.PI * i) / slices;
      positions.push([cx + r * Math.sin(polar) * Math.cos(azimuth), cy + r * Math.sin(polar) * Math.sin(azimuth), cz + r * Math.cos(polar)]);
    }
  }
  const south = positions.length;
  positions.push([cx, cy, cz - r]);
  const ring = (j, i) => 1 + (j - 1) * slices + (i % slices);
  const triangles = [];
  for (let i = 0; i < slices; i++) triangles.push([0, ring(1, i), ring(1, i + 1)]);
  for (let j = 1; j + 1 < stacks; j++) {
    for (let i = 0; i < slices; i++) triangles.push([ring(j, i), ring(j + 1, i), ring(j + 1, i + 1)], [ring(j, i), ring(j + 1, i + 1), ring(j, i + 1)]);
  }
  for (let i = 0; i < slices; i++) triangles.push([ring(stacks - 1, i), south, ring(stacks - 1, i + 1)]);
  return { triangles, positions };
}

// Volume and area of the first mesh of a reply.
function measure(reply) {
  let at = 12;
  const u32 = () => { const v = reply.readUInt32LE(at); at += 4; return v; };
  u32();
  const v = u32();
  const t = u32();
  at += u32();
  const tri = [];
  for (let i = 0; i < 3 * t; i++) tri.push(u32());
  const p = [];
  for (let i = 0; i < 3 * v; i++) { p.push(reply.readDoubleLE(at)); at += 8; }
  let volume = 0;
  let area = 0;
  for (let k = 0; k < t; k++) {
    const [a, b, c] = [tri[3 * k], tri[3 * k + 1], tri[3 * k + 2]].map((i) => p.slice(3 * i, 3 * i + 3));
    const u = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
    const w = [c[0] - a[0], c[1] - a[1], c[2] - a[2]];
    const n = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]];
    area += Math.hypot(...n) / 2;
    volume += (a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
  }
  return { volume, area };
}

const cubes = [box([0, 0, 0], [1, 1, 1]), box([0.5, 0.5, 0.5], [1.5, 1.5, 1.5])];
const ring = Array.from({ length: 10 }, (_, i) => {
  const a = (2 * Math.PI * i) / 10;
  return box([Math.cos(a) - 0.3, Math.sin(a) - 0.3, 0.01 * i], [Math.cos(a) + 0.3, Math.sin(a) + 0.3, 0.5 + 0.01 * i]);
});
const dressed = {
  ...box([0, 0, 0], [1, 1, 1]),
  materials: [{ m: 'brick' }, { m: 'slate' }],
  vertexMaterials: [0, 0, 0, 0, 1, 1, 1, 1],
  normals: Array(8).fill([0, 0.6, 0.8]),
  uvs: Array.from({ length: 8 }, (_, i) => [0.125 * i, 0.5]),
};
const holes = [];
for (let i = 0; i < 10; i++) {
  for (let j = 0; j < 10; j++) holes.push([[i + 0.3, j + 0.3, 0], [i + 0.7, j + 0.7, 0.2]]);
}
const plate = [box([0, 0, 0], [10, 10, 0.2]), boxes(holes)];
const sharing = [box([0, 0, 0], [1, 1, 1]), box([0, 0, 1], [1, 1, 2])];
const stacked = [box([0, 0, 0], [2, 2, 1]), box([0.5, 0.5, 1], [1.5, 1.5, 2])];
const identical = [box([0, 0, 0], [1, 1, 1]), box([0, 0, 0], [1, 1, 1])];
const nested = [box([0, 0, 0], [3, 3, 2]), box([1, 1, 0], [2, 2, 1])];
const roofAndSlab = [roof(12, 8), slopeSlab(0.3, 1.1, 0.5, 2.5, 0.3)];
const slabVolume = 0.8 * 2 * 0.3;
const cases = [
  { name: 'cubes union', op: 'union', meshes: cubes, volume: 1.875, area: 10.5 },
  { name: 'cubes intersect', op: 'intersect', meshes: cubes, volume: 0.125, area: 1.5 },
  { name: 'cubes subtract', op: 'subtract', meshes: cubes, volume: 0.875, area: 6.0 },
  { name: 'cube minus cylinder', op: 'subtract', meshes: [box([0, 0, 0], [1, 1, 1]), cylinder(0.5, 0.45, 0.3, -0.5, 1.5, 48)] },
  { name: 'fold of ten boxes', op: 'union', meshes: ring },
  { name: 'dressed cube minus cube', op: 'subtract', meshes: [dressed, { ...cubes[1], materials: [{ m: 'glass' }] }] },
  { name: 'spheres subtract', op: 'subtract', meshes: [sphere([0, 0, 0], 1, 60, 30), sphere([0.5, 0.25, 0.125], 1, 50, 25)] },
  { name: 'spheres intersect', op: 'intersect', meshes: [sphere([0, 0, 0], 1, 60, 30), sphere([0.5, 0.25, 0.125], 1, 50, 25)] },
  { name: 'cubes sharing a face union', op: 'union', meshes: sharing, volume: 2, area: 10 },
  { name: 'cubes sharing a face intersect', op: 'intersect', meshes: sharing, volume: 0, area: 0 },
  { name: 'cubes sharing a face subtract', op: 'subtract', meshes: sharing, volume: 1, area: 6 },
  { name: 'stacked boxes union', op: 'union', meshes: stacked, volume: 5, area: 20 },
  { name: 'stacked boxes subtract', op: 'subtract', meshes: stacked, volume: 4, area: 16 },
  { name: 'identical cubes union', op: 'union', meshes: identical, volume: 1, area: 6 },
  { name: 'identical cubes subtract', op: 'subtract', meshes: identical, volume: 0, area: 0 },
  { name: 'box inside a box subtract', op: 'subtract', meshes: nested, volume: 17, area: 46 },
  { name: 'box inside a box intersect', op: 'intersect', meshes: nested, volume: 1, area: 6 },
  { name: 'plate with 100 cut-outs', op: 'subtract', meshes: plate, volume: 20 - 100 * 0.4 * 0.4 * 0.2, area: 208 },
  { name: 'slab on a roof slope union', op: 'union', meshes: roofAndSlab, volume: 3 + slabVolume },
  { name: 'slab on a roof slope subtract', op: 'subtract', meshes: roofAndSlab, volume: 3 },
];

function main() {
  if (process.argv.length !== 4) {
    console.error('usage: node boolean_wasm_check.mjs <tessel.wasm> <tessel-run>');
    process.exit(2);
  }
  const [wasmPath, runner] = process.argv.slice(2);
  const instance = instantiate(wasmPath);
  const work = mkdtempSync(join(tmpdir(), 'boolean-wasm-'));
  let failed = 0;
  try {
    for (const c of cases) {
      const bytes = request(c.op, c.meshes);
      const requestPath = join(work, 'request');
      const replyPath = join(work, 'reply');
      writeFileSync(requestPath, bytes);
      execFileSync(runner, [requestPath, replyPath]);
      const native = readFileSync(replyPath);
      const { ok, bytes: wasm } = runRequest(instance, bytes);
      const problems = [];
      if (!ok) problems.push(`the module failed: ${Buffer.from(wasm).toString()}`);
      else if (!native.equals(Buffer.from(wasm))) problems.push('replies differ');
      if (c.volume !== undefined) {
        const { volume, area } = measure(native);
        if (Math.abs(volume - c.volume) > 1e-9) problems.push(`volume ${volume}, not ${c.volume}`);
        if (c.area !== undefined && Math.abs(area - c.area) > 1e-9) problems.push(`area ${area}, not ${c.area}`);
      }
      if (problems.length > 0) {
        failed++;
        console.log(`FAIL ${c.name}: ${problems.join('; ')}`);
      }
    }
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
  console.log(`${cases.length - failed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main();
