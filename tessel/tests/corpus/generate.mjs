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
// The boolean cases' replies are the meshes the library computes: they are
// taken from its WebAssembly build, which shares the native code path (the
// native corpus test checks that both give the same bytes).
//
// Run: node tessel/tests/corpus/generate.mjs <tessel.wasm>
import { mkdirSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { instantiate, runRequest } from '../run_corpus_wasm.mjs';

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

// One mesh of positions and triangles, optionally with every per-vertex list
// and a material table, as a one-mesh buffer or as a record to append.
function meshRecord(b, positions, triangles, dressed = false) {
  const materials = dressed ? '[{"name":"brick","texture":"brick.png"},{"name":"slate"}]' : '[]';
  b.record(dressed ? 7 : 0, positions.length, triangles.length, materials);
  for (const t of triangles) t.forEach((i) => b.u32(i));
  for (const p of positions) p.forEach((x) => b.f64(x));
  if (dressed) {
    positions.forEach((_, i) => b.u32(i % 2));
    positions.forEach(() => b.f32(0).f32(0).f32(1));
    positions.forEach((_, i) => b.f32(i / 8).f32(0.75));
  }
  return b;
}
const meshes = (...list) => {
  const b = meshBuffer(list.length);
  for (const [positions, triangles, dressed] of list) meshRecord(b, positions, triangles, dressed);
  return b;
};

// The analysis meshes: the unit tetrahedron facing outwards, the unit cube
// (vertex i at (i & 1, i & 2, i & 4) scaled to 0 or 1) and their defects.
const tetraPositions = [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]];
const tetraTriangles = [[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]];
const cubePositions = [...Array(8).keys()].map((i) => [i & 1, (i >> 1) & 1, (i >> 2) & 1]);
const cubeTriangles = [
  [0, 2, 3], [0, 3, 1], [4, 5, 7], [4, 7, 6], [0, 1, 5], [0, 5, 4],
  [2, 6, 7], [2, 7, 3], [0, 4, 6], [0, 6, 2], [1, 3, 7], [1, 7, 5],
];
const dropped = (triangles, drop) => triangles.filter((_, i) => !drop.includes(i));
const reversedTriangles = (triangles) => triangles.map(([a, b, c]) => [a, c, b]);

// Small tetrahedra at pseudo-random places in a box, so that many of their
// triangles cross: the search runs on the calling thread below 512
// triangles and on the pool from 512 natively, always serially in
// WebAssembly. The last tetrahedron may lack its slanted face. Coordinates
// are multiples of 2^-10, exact in every reader.
function crossingTetrahedra(count, lastOpen) {
  let state = 12345;
  const next = () => {
    state = (state ^ (state << 13)) >>> 0;
    state = (state ^ (state >>> 17)) >>> 0;
    state = (state ^ (state << 5)) >>> 0;
    return state;
  };
  const coordinate = (range) => (next() % (range * 1024)) / 1024;
  const positions = [];
  const triangles = [];
  for (let i = 0; i < count; i++) {
    const [x, y, z] = [coordinate(6), coordinate(6), coordinate(6)];
    positions.push([x, y, z], [x + 0.5 + coordinate(1), y, z], [x, y + 0.5 + coordinate(1), z], [x, y, z + 0.5 + coordinate(1)]);
    const faces = lastOpen && i === count - 1 ? tetraTriangles.slice(0, 3) : tetraTriangles;
    for (const t of faces) triangles.push(t.map((v) => 4 * i + v));
  }
  return [positions, triangles];
}

const classify = (header, ...list) => request(header, meshes(...list));
const report = (text) => new Bytes().utf8(text);

const badJson = 'material table is not valid JSON: ';
const endsMidArray = 'mesh wire buffer ends mid-array';

// Boolean cases: unit cubes (positions only, as the cube of the analysis
// cases) overlapping by half, sharing a face, and a wall minus window boxes
// that share its front and back planes.
const boxRecord = (lower, upper) => [cubePositions.map((p) => p.map((v, axis) => lower[axis] + v * (upper[axis] - lower[axis]))), cubeTriangles];
const joinedRecords = (...records) => {
  const positions = [], triangles = [];
  for (const [p, t] of records) {
    const base = positions.length;
    positions.push(...p);
    triangles.push(...t.map((tri) => tri.map((v) => base + v)));
  }
  return [positions, triangles];
};
const windows = joinedRecords(...[0, 1, 2].map((k) => boxRecord([2.5 * k + 0.5, 0, 1], [2.5 * k + 1.5, 1, 3])));
const booleanCases = [
  { name: 'boolean-union-cubes-half', note: 'unit cubes overlapping by half: volume 1.5', header: '{"op":"union","ph":"auto"}', operands: [boxRecord([0, 0, 0], [1, 1, 1]), boxRecord([0.5, 0, 0], [1.5, 1, 1])] },
  { name: 'boolean-intersect-cubes-half', note: 'volume 0.5', header: '{"op":"intersect","ph":"auto"}', operands: [boxRecord([0, 0, 0], [1, 1, 1]), boxRecord([0.5, 0, 0], [1.5, 1, 1])] },
  { name: 'boolean-subtract-cubes-half', note: 'volume 0.5', header: '{"op":"subtract","ph":"auto"}', operands: [boxRecord([0, 0, 0], [1, 1, 1]), boxRecord([0.5, 0, 0], [1.5, 1, 1])] },
  { name: 'boolean-union-cubes-sharing-face', note: 'one box of volume 2 without internal faces', header: '{"op":"union","ph":"auto"}', operands: [boxRecord([0, 0, 0], [1, 1, 1]), boxRecord([1, 0, 0], [2, 1, 1])] },
  { name: 'boolean-subtract-wall-windows', note: 'a wall 8 x 1 x 4 minus three windows sharing its planes: volume 26', header: '{"op":"subtract","ph":"auto"}', operands: [boxRecord([0, 0, 0], [8, 1, 4]), windows] },
];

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
  // "classify": the report texts, byte for byte.
  { name: 'classify-empty-mesh', note: 'no triangles, no positions; the search runs', request: classify('{"op":"classify"}', [[], []]), reply: report('{"watertightClass":"manifold-watertight","triangleCount":0,"positionCount":0,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":0,"selfIntersectionCount":0,"isOrientable":true,"volume":0.0,"surfaceArea":0.0,"aabb":{"lower":{"x":null,"y":null,"z":null},"higher":{"x":null,"y":null,"z":null},"isEmpty":true}}') },
  { name: 'classify-empty-mesh-no-search', note: '"dsi" false gives -1', request: classify('{"op":"classify","dsi":false}', [[], []]), reply: report('{"watertightClass":"manifold-watertight","triangleCount":0,"positionCount":0,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":0,"selfIntersectionCount":-1,"isOrientable":true,"volume":0.0,"surfaceArea":0.0,"aabb":{"lower":{"x":null,"y":null,"z":null},"higher":{"x":null,"y":null,"z":null},"isEmpty":true}}') },
  { name: 'classify-positions-only', note: 'bounds of unused positions', request: classify('{"op":"classify"}', [[[-1, 2, 3], [4, -5, 6]], []]), reply: report('{"watertightClass":"manifold-watertight","triangleCount":0,"positionCount":0,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":0,"selfIntersectionCount":0,"isOrientable":true,"volume":0.0,"surfaceArea":0.0,"aabb":{"lower":{"x":-1.0,"y":-5.0,"z":3.0},"higher":{"x":4.0,"y":2.0,"z":6.0},"isEmpty":false}}') },
  { name: 'classify-tetrahedron', note: 'closed and manifold', request: classify('{"op":"classify","dsi":false}', [tetraPositions, tetraTriangles]), reply: report('{"watertightClass":"manifold-watertight","triangleCount":4,"positionCount":4,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":-1,"isOrientable":true,"volume":0.16666666666666666,"surfaceArea":2.3660254037844384,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}') },
  { name: 'classify-tetrahedron-inside-out', note: 'negative volume', request: classify('{"op":"classify","dsi":false}', [tetraPositions, reversedTriangles(tetraTriangles)]), reply: report('{"watertightClass":"manifold-watertight","triangleCount":4,"positionCount":4,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":-1,"isOrientable":true,"volume":-0.16666666666666666,"surfaceArea":2.3660254037844384,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}') },
  { name: 'classify-dsi-string', note: '"dsi" as a string counts as missing: the search runs', request: classify('{"op":"classify","dsi":"false"}', [tetraPositions, tetraTriangles]), reply: report('{"watertightClass":"manifold-watertight","triangleCount":4,"positionCount":4,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":0,"isOrientable":true,"volume":0.16666666666666666,"surfaceArea":2.3660254037844384,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}') },
  { name: 'classify-two-meshes', note: 'the report describes the first mesh only', request: classify('{"op":"classify","dsi":false}', [tetraPositions, tetraTriangles], [tetraPositions, dropped(tetraTriangles, [3])]), reply: report('{"watertightClass":"manifold-watertight","triangleCount":4,"positionCount":4,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":-1,"isOrientable":true,"volume":0.16666666666666666,"surfaceArea":2.3660254037844384,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}') },
  { name: 'classify-open-tetrahedron', note: 'one hole of three edges', request: classify('{"op":"classify","dsi":false}', [tetraPositions, dropped(tetraTriangles, [3])]), reply: report('{"watertightClass":"non-watertight","triangleCount":3,"positionCount":4,"boundaryEdgeCount":3,"holes":[{"edgeCount":3,"perimeter":4.242640687119286,"center":{"x":0.3333333333333333,"y":0.3333333333333333,"z":0.3333333333333333},"normal":{"x":0.5773502691896258,"y":0.5773502691896258,"z":0.5773502691896258}}],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":-1,"isOrientable":true,"volume":0.0,"surfaceArea":1.5,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}') },
  { name: 'classify-lone-triangle', note: 'an open mesh keeps its signed volume', request: classify('{"op":"classify"}', [[[0, 0, 1], [1, 0, 1], [0, 1, 1]], [[0, 1, 2]]]), reply: report('{"watertightClass":"non-watertight","triangleCount":1,"positionCount":3,"boundaryEdgeCount":3,"holes":[{"edgeCount":3,"perimeter":3.414213562373095,"center":{"x":0.3333333333333333,"y":0.3333333333333333,"z":1.0},"normal":{"x":0.0,"y":0.0,"z":1.0}}],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":0,"isOrientable":true,"volume":0.16666666666666666,"surfaceArea":0.5,"aabb":{"lower":{"x":0.0,"y":0.0,"z":1.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}') },
  { name: 'classify-dressed-cube', note: 'materials, normals and texture coordinates do not matter', request: classify('{"op":"classify"}', [cubePositions, cubeTriangles, true]), reply: report('{"watertightClass":"manifold-watertight","triangleCount":12,"positionCount":8,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":0,"isOrientable":true,"volume":0.9999999999999999,"surfaceArea":6.0,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}') },
  { name: 'classify-cube-missing-face', note: 'one square hole', request: classify('{"op":"classify"}', [cubePositions, dropped(cubeTriangles, [2, 3])]), reply: report('{"watertightClass":"non-watertight","triangleCount":10,"positionCount":8,"boundaryEdgeCount":4,"holes":[{"edgeCount":4,"perimeter":4.0,"center":{"x":0.5,"y":0.5,"z":1.0},"normal":{"x":0.0,"y":0.0,"z":1.0}}],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":0,"isOrientable":true,"volume":0.6666666666666666,"surfaceArea":5.0,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}') },
  { name: 'classify-touching-holes', note: 'two holes sharing one corner', request: classify('{"op":"classify"}', [cubePositions, dropped(cubeTriangles, [2, 10])]), reply: report('{"watertightClass":"non-watertight","triangleCount":10,"positionCount":8,"boundaryEdgeCount":6,"holes":[{"edgeCount":3,"perimeter":3.414213562373095,"center":{"x":0.6666666666666666,"y":0.3333333333333333,"z":1.0},"normal":{"x":0.0,"y":0.0,"z":1.0}},{"edgeCount":3,"perimeter":3.414213562373095,"center":{"x":1.0,"y":0.6666666666666666,"z":0.3333333333333333},"normal":{"x":1.0,"y":0.0,"z":0.0}}],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":1,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":0,"isOrientable":true,"volume":0.6666666666666666,"surfaceArea":5.0,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}') },
  {
    name: 'classify-t-junction-crack', note: 'boundary edges covered by other edges: watertight, no hole',
    request: classify('{"op":"classify"}', [[...tetraPositions, [0.5, 0, 0]], [[0, 2, 1], [0, 4, 3], [4, 1, 3], [0, 3, 2], [1, 2, 3]]]),
    reply: report('{"watertightClass":"watertight","triangleCount":5,"positionCount":5,"boundaryEdgeCount":3,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":1,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":0,"isOrientable":true,"volume":0.16666666666666666,"surfaceArea":2.3660254037844384,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}'),
  },
  {
    name: 'classify-non-manifold-fin', note: 'a third triangle on one edge',
    request: classify('{"op":"classify"}', [[...tetraPositions, [0.5, -1, 0.5]], [...tetraTriangles, [0, 1, 4]]]),
    reply: report('{"watertightClass":"non-watertight","triangleCount":5,"positionCount":5,"boundaryEdgeCount":2,"holes":[],"nonManifoldEdgeCount":1,"nonManifoldVertexCount":2,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":0,"isOrientable":true,"volume":0.16666666666666666,"surfaceArea":2.925042398159386,"aabb":{"lower":{"x":0.0,"y":-1.0,"z":0.0},"higher":{"x":1.0,"y":1.0,"z":1.0},"isEmpty":false}}'),
  },
  { name: 'classify-crossing-511', note: '511 triangles: the search on the calling thread', request: classify('{"op":"classify"}', crossingTetrahedra(128, true)), reply: report('{"watertightClass":"non-watertight","triangleCount":511,"positionCount":512,"boundaryEdgeCount":3,"holes":[{"edgeCount":3,"perimeter":4.631887287558299,"center":{"x":2.7991536458333335,"y":6.418619791666667,"z":0.8733723958333334},"normal":{"x":0.522273262417237,"y":0.47214796478586135,"z":0.7101457165347298}}],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":128,"selfIntersectionCount":360,"isOrientable":true,"volume":19.68777374085038,"surfaceArea":307.2320823520426,"aabb":{"lower":{"x":0.021484375,"y":0.015625,"z":0.1064453125},"higher":{"x":7.32421875,"y":7.3623046875,"z":7.287109375},"isEmpty":false}}') },
  { name: 'classify-crossing-512', note: '512 triangles: the search on the pool natively, serially in WebAssembly', request: classify('{"op":"classify"}', crossingTetrahedra(128, false)), reply: report('{"watertightClass":"manifold-watertight","triangleCount":512,"positionCount":512,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":128,"selfIntersectionCount":360,"isOrientable":true,"volume":21.41462762126077,"surfaceArea":308.2453588639684,"aabb":{"lower":{"x":0.021484375,"y":0.015625,"z":0.1064453125},"higher":{"x":7.32421875,"y":7.3623046875,"z":7.287109375},"isEmpty":false}}') },
  {
    name: 'classify-cube-doubled-corner', note: 'a corner repeated 1e-9 away welds: 8 positions, closed',
    request: classify('{"op":"classify"}', [[...cubePositions, [1 + 1e-9, 1, 1]], cubeTriangles.map((t, i) => (i === 2 ? [4, 5, 8] : t))]),
    reply: report('{"watertightClass":"manifold-watertight","triangleCount":12,"positionCount":8,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":0,"nonManifoldVertexCount":0,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":0,"isOrientable":true,"volume":0.9999999999999999,"surfaceArea":6.0,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":1.000000001,"y":1.0,"z":1.0},"isEmpty":false}}'),
  },
  {
    name: 'classify-cubes-sharing-edge', note: 'two cubes on one edge: one non-manifold edge, watertight',
    request: classify('{"op":"classify"}', [[...cubePositions, ...cubePositions.map(([x, y, z]) => [x + 1, y + 1, z])], [...cubeTriangles, ...cubeTriangles.map((t) => t.map((v) => v + 8))]]),
    reply: report('{"watertightClass":"watertight","triangleCount":24,"positionCount":14,"boundaryEdgeCount":0,"holes":[],"nonManifoldEdgeCount":1,"nonManifoldVertexCount":2,"tJunctionCount":0,"degenerateTriangleCount":0,"duplicateTriangleCount":0,"componentCount":1,"selfIntersectionCount":0,"isOrientable":true,"volume":1.9999999999999996,"surfaceArea":12.0,"aabb":{"lower":{"x":0.0,"y":0.0,"z":0.0},"higher":{"x":2.0,"y":2.0,"z":1.0},"isEmpty":false}}'),
  },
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

if (process.argv.length !== 3) {
  console.error('usage: node generate.mjs <tessel.wasm> (the boolean replies come from the WebAssembly build)');
  process.exit(2);
}
const tessel = instantiate(process.argv[2]);
for (const { name, note, header, operands } of booleanCases) {
  const req = request(header, meshes(...operands));
  const { ok, bytes } = runRequest(tessel, req.get());
  if (!ok) throw new Error(`${name}: the library answered the error "${Buffer.from(bytes).toString()}"`);
  cases.push({ name, note, request: req, reply: new Bytes().bytes(bytes) });
}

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
