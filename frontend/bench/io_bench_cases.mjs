// The cases of the file-format benchmark, bundled for node and for chromium:
// generated files (a binary STL of a smooth surface, an OBJ, a 3MF whose model
// part deflates to about 20 MB, a DXF of 100,000 entities at scale 1) read by
// our readers and, on the same bytes, by three's STLLoader, OBJLoader and
// 3MFLoader (the last needs the page's DOMParser, so it runs in chromium
// only). Each result: best time of five rounds (ours and theirs take turns) and the most heap a result held.
import { zipSync } from "fflate";
import { STLLoader } from "three/examples/jsm/loaders/STLLoader.js";
import { OBJLoader } from "three/examples/jsm/loaders/OBJLoader.js";
import { ThreeMFLoader } from "three/examples/jsm/loaders/3MFLoader.js";
import { readStl, stlToMesh } from "../io/formats/mesh/stl";
import { readObj } from "../io/formats/mesh/obj";
import { readThreeMf } from "../io/formats/mesh/threemf_read";
import { readDxf } from "../io/formats/vector/dxf_read";
import { dxfToGroup } from "../io/formats/vector/dxf_convert";

/** The last result, held so that its heap is counted. */
let kept;

/** Collects, then lets chromium free the typed arrays' memory it returns after a collection, and collects again. */
async function settle(memory) {
  memory.collect();
  await new Promise((resolve) => setTimeout(resolve, 100));
  memory.collect();
}

/** The bytes of the typed arrays a 3MF result's meshes keep (vertex attributes and indices): the least heap such a result can hold. */
function meshArrayBytes(result) {
  let bytes = 0;
  const visit = (group) => {
    for (const mesh of group.meshes) {
      for (const array of Object.values(mesh.typedVertices() ?? {})) bytes += array.byteLength;
      const triangles = mesh.readTriangles();
      bytes += ArrayBuffer.isView(triangles) ? triangles.byteLength : 8 * triangles.length;
    }
    group.children.forEach(visit);
  };
  result.roots.forEach(visit);
  return bytes;
}

/** One timed run: its time and the heap its result holds (and, with `arrayBytes`, its arrays' bytes). */
async function timedRun(run, memory, arrayBytes) {
  await settle(memory);
  const before = memory.used();
  const start = performance.now();
  kept = await run();
  const ms = performance.now() - start;
  await settle(memory);
  const heap = memory.used() - before;
  const arrays = arrayBytes ? arrayBytes(kept) : 0;
  kept = undefined;
  return { ms, heap, arrays };
}

const ROUNDS = 5;

/**
 * Best time and most heap of each reader over the rounds; the readers take
 * turns within a round, so a busy moment of a shared machine falls on both.
 */
async function measureEach(runs, memory, arrayBytes) {
  const results = runs.map(() => ({ ms: Infinity, heap: 0, arrays: 0 }));
  for (let round = 0; round < ROUNDS; round++) {
    for (const [i, run] of runs.entries()) {
      const { ms, heap, arrays } = await timedRun(run, memory, i === 0 ? arrayBytes : undefined);
      const result = results[i];
      result.ms = Math.min(result.ms, ms);
      result.heap = Math.max(result.heap, heap);
      result.arrays = arrays;
    }
  }
  return results;
}

/** Ours and, when given, theirs on the same bytes: {ours, three?}. */
async function measure(ours, memory, three, arrayBytes) {
  const [oursResult, threeResult] = await measureEach(three === undefined ? [ours] : [ours, three], memory, arrayBytes);
  return threeResult === undefined ? { ours: oursResult } : { ours: oursResult, three: threeResult };
}

/** A height field of `side` x `side` cells, two triangles each: every inner corner is shared by six triangles, as in real files. */
function binaryStl(triangles) {
  const side = Math.max(1, Math.floor(Math.sqrt(triangles / 2)));
  const count = side * side * 2;
  const bytes = new Uint8Array(84 + 50 * count);
  const view = new DataView(bytes.buffer);
  view.setUint32(80, count, true);
  const height = (x, y) => Math.sin(x * 0.05) * Math.cos(y * 0.07) * 10;
  let at = 84;
  const corner = (x, y) => {
    view.setFloat32(at, x * 0.5, true);
    view.setFloat32(at + 4, y * 0.5, true);
    view.setFloat32(at + 8, height(x, y), true);
    at += 12;
  };
  for (let y = 0; y < side; y++) {
    for (let x = 0; x < side; x++) {
      at += 12;
      corner(x, y), corner(x + 1, y), corner(x + 1, y + 1);
      at += 2 + 12;
      corner(x, y), corner(x + 1, y + 1), corner(x, y + 1);
      at += 2;
    }
  }
  return bytes;
}

function objText(targetBytes) {
  const lines = [];
  let size = 0;
  const side = 1000;
  for (let i = 0; size < targetBytes * 0.6; i++) {
    const line = `v ${(i % side) * 0.5} ${Math.floor(i / side) * 0.5} ${(i % 7) * 0.25}`;
    lines.push(line);
    size += line.length + 1;
  }
  const vertices = lines.length;
  for (let i = 0; size < targetBytes && i + side + 1 < vertices; i++) {
    const line = `f ${i + 1} ${i + 2} ${i + side + 1}`;
    lines.push(line);
    size += line.length + 1;
  }
  return lines.join("\n") + "\n";
}

function threeMfModel(triangles) {
  const parts = ['<?xml version="1.0" encoding="UTF-8"?><model unit="millimeter" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02"><resources><object id="1" type="model"><mesh><vertices>'];
  const side = 1000;
  const rows = Math.ceil(triangles / side) + 1;
  for (let i = 0; i < (side + 1) * rows; i++) parts.push(`<vertex x="${(i % (side + 1)) * 0.5}" y="${Math.floor(i / (side + 1)) * 0.5}" z="${(i % 13) * 0.1}"/>`);
  parts.push("</vertices><triangles>");
  for (let t = 0; t < triangles; t++) {
    const i = Math.floor(t / side) * (side + 1) + (t % side);
    parts.push(`<triangle v1="${i}" v2="${i + 1}" v3="${i + side + 1}"/>`);
  }
  parts.push('</triangles></mesh></object></resources><build><item objectid="1"/></build></model>');
  return parts.join("\n");
}

function dxfText(entities) {
  const lines = ["0", "SECTION", "2", "ENTITIES"];
  for (let i = 0; i < entities; i++) lines.push("0", "LINE", "8", `L${i % 16}`, "62", String(1 + (i % 200)), "10", String(i * 0.5), "20", "0", "30", "0", "11", String(i * 0.5 + 1), "21", "2", "31", "0");
  lines.push("0", "ENDSEC", "0", "EOF");
  return lines.join("\n") + "\n";
}

const CONTENT_TYPES =
  '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="model" ContentType="application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/></Types>';
const RELS =
  '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Target="/3D/3dmodel.model" Id="rel0" Type="http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel"/></Relationships>';

/**
 * Rows {label, bytes, ours, three?, note?}; `memory` gives {collect(), used()},
 * `withDom` says whether three's 3MFLoader can run and `only` (a label such as
 * "STL", or none for all) picks one case.
 */
export async function runCases(scale, memory, withDom, only) {
  const rows = [];
  const wanted = (label) => only === undefined || only === label;
  if (wanted("STL")) {
    const stl = binaryStl(Math.round(1_000_000 * scale));
    rows.push({ label: "STL", bytes: stl.length, ...(await measure(() => stlToMesh(readStl(stl)), memory, () => new STLLoader().parse(stl.buffer))) });
  }
  if (wanted("OBJ")) {
    const obj = objText(100_000_000 * scale);
    const objBytes = new TextEncoder().encode(obj).length;
    rows.push({ label: "OBJ", bytes: objBytes, ...(await measure(() => readObj(obj), memory, () => new OBJLoader().parse(obj))) });
  }
  const encoder = new TextEncoder();
  if (wanted("3MF")) {
    const model = encoder.encode(threeMfModel(Math.round(1_500_000 * scale)));
    const threeMf = zipSync({ "3D/3dmodel.model": model, "[Content_Types].xml": encoder.encode(CONTENT_TYPES), "_rels/.rels": encoder.encode(RELS) }, { level: 6 });
    const theirs = withDom ? () => new ThreeMFLoader().parse(threeMf.buffer.slice(threeMf.byteOffset, threeMf.byteOffset + threeMf.byteLength)) : undefined;
    const measured = await measure(() => readThreeMf(threeMf), memory, theirs, meshArrayBytes);
    rows.push({ label: "3MF", bytes: threeMf.length, ...measured, note: `model part ${(model.length / 1e6).toFixed(1)} MB, the meshes' own arrays ${(measured.ours.arrays / threeMf.length).toFixed(2)} x file` });
  }
  if (wanted("DXF")) {
    const dxf = dxfText(Math.round(100_000 * scale));
    rows.push({ label: "DXF", bytes: encoder.encode(dxf).length, ...(await measure(() => dxfToGroup(readDxf(dxf), "bench"), memory)) });
  }
  return rows;
}
