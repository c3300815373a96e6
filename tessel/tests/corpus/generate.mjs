// Writes the shared request/reply corpus of the mesh operation service:
// cases/<name>.request and either cases/<name>.reply (the exact reply bytes)
// or cases/<name>.error (the exact error text), listed in index.json. Every
// runner (native tests, the WebAssembly module under node, the front end's
// script implementation) answers each request and compares.
//
// An entry's sharedPrefix is the part of an error text that an
// implementation with its own JSON reader also produces; the wording of a
// JSON fault after it belongs to the reader.
//
// Run: node tessel/tests/corpus/generate.mjs
import { mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const casesDir = join(here, 'cases');

class Bytes {
  constructor() {
    this.parts = [];
  }
  text(s) {
    this.parts.push(Buffer.from(s, 'latin1'));
    return this;
  }
  utf8(s) {
    this.parts.push(Buffer.from(s, 'utf8'));
    return this;
  }
  u32(v) {
    const b = Buffer.alloc(4);
    b.writeUInt32LE(v);
    this.parts.push(b);
    return this;
  }
  f32(v) {
    const b = Buffer.alloc(4);
    b.writeFloatLE(v);
    this.parts.push(b);
    return this;
  }
  f64(v) {
    const b = Buffer.alloc(8);
    b.writeDoubleLE(v);
    this.parts.push(b);
    return this;
  }
  bytes(other) {
    this.parts.push(other instanceof Bytes ? other.get() : Buffer.from(other));
    return this;
  }
  record(flags, v, t, materials) {
    const text = Buffer.from(materials, 'utf8');
    return this.u32(flags).u32(v).u32(t).u32(text.length).bytes(text);
  }
  get() {
    return Buffer.concat(this.parts);
  }
}

const meshBuffer = (count) => new Bytes().text('MMSH').u32(1).u32(count);
const request = (header, operands) => {
  const h = Buffer.from(header, 'utf8');
  const b = new Bytes().text('MOPR').u32(1).u32(h.length).bytes(h);
  return operands === undefined ? b : b.bytes(operands);
};
const emptyMeshReply = meshBuffer(1).record(0, 0, 0, '[]');

// A unit cube with every optional list and a material table.
function cube() {
  const b = meshBuffer(1).record(7, 8, 12, '[{"name":"brick","texture":"brick.png","scale":0.25},{"name":"slate"}]');
  const tris = [
    [0, 2, 1], [0, 3, 2], [4, 5, 6], [4, 6, 7], [0, 1, 5], [0, 5, 4],
    [1, 2, 6], [1, 6, 5], [2, 3, 7], [2, 7, 6], [3, 0, 4], [3, 4, 7],
  ];
  for (const t of tris) t.forEach((i) => b.u32(i));
  for (let i = 0; i < 8; i++) b.f64(i & 1 ? 1 : 0).f64(i & 2 ? 1 : 0).f64(i & 4 ? 1 : -0);
  for (let i = 0; i < 8; i++) b.u32(i < 4 ? 0 : 1);
  for (let i = 0; i < 8; i++) b.f32(0.1).f32(-0.5).f32(0.7071067811865476);
  for (let i = 0; i < 8; i++) b.f32(i / 8).f32(1 - i / 8);
  return b;
}

const badJson = 'material table is not valid JSON: ';
const endsMidArray = 'mesh wire buffer ends mid-array';

const cases = [
  { name: 'empty-request', note: 'no bytes at all', request: new Bytes(), error: endsMidArray },
  { name: 'three-bytes', note: 'shorter than the magic', request: new Bytes().text('MOP'), error: endsMidArray },
  { name: 'mesh-buffer-magic', note: 'a mesh buffer in place of a request', request: meshBuffer(0), error: 'not a mesh wire buffer' },
  { name: 'magic-only', note: 'the magic and nothing else', request: new Bytes().text('MOPR'), error: endsMidArray },
  { name: 'version-2', note: 'a later version', request: new Bytes().text('MOPR').u32(2).u32(0), error: 'unsupported mesh wire version 2' },
  { name: 'header-beyond-end', note: 'header length past the end', request: new Bytes().text('MOPR').u32(1).u32(40).text('{}'), error: endsMidArray },
  { name: 'ends-after-header', note: 'no mesh buffer after the header', request: request('{"op":"union"}'), error: endsMidArray },
  {
    name: 'empty-header', note: 'header length 0',
    request: request('', meshBuffer(0)),
    error: `${badJson}unexpected end of input; expected '[', '{', or a literal at line 1 column 1`, sharedPrefix: badJson,
  },
  {
    name: 'header-not-json', note: 'an unterminated object',
    request: request('{"op":"union"', meshBuffer(0)),
    error: `${badJson}unexpected end of input; expected '}' at line 1 column 14`, sharedPrefix: badJson,
  },
  {
    name: 'header-byte-order-mark', note: 'a byte-order mark before the header',
    request: request('\uFEFF{"op":"union"}', meshBuffer(0)),
    error: `${badJson}byte order mark before the value at line 1 column 1`, sharedPrefix: badJson,
  },
  {
    name: 'header-trailing-text', note: 'a second token after the header',
    request: request('{"op":"union"} x', meshBuffer(0)),
    error: `${badJson}invalid literal at line 1 column 16`, sharedPrefix: badJson,
  },
  { name: 'header-array', note: 'a header that is not an object', request: request('["union"]', meshBuffer(0)), error: "unknown mesh operation ''" },
  { name: 'header-number', note: 'a header that is a number', request: request('7', meshBuffer(0)), error: "unknown mesh operation ''" },
  { name: 'header-empty-object', note: 'no "op"', request: request(' {}\r\n', meshBuffer(0)), error: "unknown mesh operation ''" },
  { name: 'op-letter-case', note: 'names compare byte for byte', request: request('{"op":"Union"}', meshBuffer(0)), error: "unknown mesh operation 'Union'" },
  { name: 'op-structure-operation', note: 'the page\u2019s own operations are not served', request: request('{"op":"fillHoles"}', meshBuffer(0)), error: "unknown mesh operation 'fillHoles'" },
  { name: 'union-no-operands', note: 'one empty mesh, 30 bytes', request: request('{"op":"union"}', meshBuffer(0)), reply: emptyMeshReply },
  { name: 'subtract-no-operands', note: 'one empty mesh, 30 bytes', request: request('{"op":"subtract","ph":"polygon"}', meshBuffer(0)), reply: emptyMeshReply },
  { name: 'intersect-no-operands', note: 'one empty mesh, 30 bytes', request: request('{"op":"intersect","ph":"implicit"}', meshBuffer(0)), reply: emptyMeshReply },
  {
    name: 'union-trailing-bytes', note: 'bytes after the last mesh are ignored',
    request: request('{"op":"union","ph":"auto","target":1}', meshBuffer(0).text('trailing')), reply: emptyMeshReply,
  },
  { name: 'classify-no-mesh', note: '"dsi" as a string counts as missing', request: request('{"op":"classify","dsi":"false"}', meshBuffer(0)), error: 'classify needs a mesh' },
  {
    name: 'full-mesh-unknown-op', note: 'a cube with every list decodes; the name is still unknown',
    request: request('{"op":"simplify"}', cube()), error: "unknown mesh operation 'simplify'",
  },
  {
    name: 'triangle-index-out-of-range', note: 'an index equal to the vertex count',
    request: request('{"op":"union"}', meshBuffer(1).record(0, 3, 1, '').u32(0).u32(1).u32(3).f64(0).f64(0).f64(0).f64(1).f64(0).f64(0).f64(0).f64(1).f64(0)),
    error: 'mesh 0: triangle 0 has the vertex index 3, not below the vertex count 3',
  },
  {
    name: 'normals-one-byte-short', note: 'an array ends before its end',
    request: request('{"op":"union"}', new Bytes().bytes(cube().get().subarray(0, cube().get().length - 8 * 8 - 1))),
    error: endsMidArray,
  },
  { name: 'mesh-count-huge', note: 'a count no buffer can hold', request: request('{"op":"union"}', meshBuffer(0xffffffff)), error: endsMidArray },
  {
    name: 'material-table-bad', note: 'an operand\u2019s material table is not JSON',
    request: request('{"op":"union"}', meshBuffer(1).record(0, 0, 0, '[{"name":}]')),
    error: `${badJson}unexpected '}'; expected '[', '{', or a literal at line 1 column 10`, sharedPrefix: badJson,
  },
];

rmSync(casesDir, { recursive: true, force: true });
mkdirSync(casesDir, { recursive: true });
const index = cases.map(({ name, note, request: req, reply, error, sharedPrefix }) => {
  writeFileSync(join(casesDir, `${name}.request`), req.get());
  if (reply !== undefined) writeFileSync(join(casesDir, `${name}.reply`), reply.get());
  else writeFileSync(join(casesDir, `${name}.error`), error, 'utf8');
  return { name, note, expect: reply !== undefined ? 'reply' : 'error', ...(sharedPrefix ? { sharedPrefix } : {}) };
});
writeFileSync(join(here, 'index.json'), `${JSON.stringify(index, null, 1)}\n`);
const total = readdirSync(casesDir).length;
console.log(`corpus: ${index.length} cases, ${total} files`);
