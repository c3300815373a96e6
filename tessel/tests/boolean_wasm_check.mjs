// Checks that the WebAssembly build answers the boolean operations with the
// same bytes as the native service: builds requests (overlapping cubes,
// a cube bored by a cylinder, a fold of ten boxes, an operand with
// materials, normals and texture coordinates, two UV spheres), runs each
// through tessel-run and through the module's exports, and compares the
// replies byte for byte; the cube cases' volumes and areas are checked too.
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
const cases = [
  { name: 'cubes union', op: 'union', meshes: cubes, volume: 1.875, area: 10.5 },
  { name: 'cubes intersect', op: 'intersect', meshes: cubes, volume: 0.125, area: 1.5 },
  { name: 'cubes subtract', op: 'subtract', meshes: cubes, volume: 0.875, area: 6.0 },
  { name: 'cube minus cylinder', op: 'subtract', meshes: [box([0, 0, 0], [1, 1, 1]), cylinder(0.5, 0.45, 0.3, -0.5, 1.5, 48)] },
  { name: 'fold of ten boxes', op: 'union', meshes: ring },
  { name: 'dressed cube minus cube', op: 'subtract', meshes: [dressed, { ...cubes[1], materials: [{ m: 'glass' }] }] },
  { name: 'spheres subtract', op: 'subtract', meshes: [sphere([0, 0, 0], 1, 60, 30), sphere([0.5, 0.25, 0.125], 1, 50, 25)] },
  { name: 'spheres intersect', op: 'intersect', meshes: [sphere([0, 0, 0], 1, 60, 30), sphere([0.5, 0.25, 0.125], 1, 50, 25)] },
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
        if (Math.abs(area - c.area) > 1e-9) problems.push(`area ${area}, not ${c.area}`);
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
