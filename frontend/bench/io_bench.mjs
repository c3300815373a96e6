// File-format benchmark: reading a generated binary STL (50 MB), an OBJ
// (100 MB), a 3MF whose model part deflates to about 20 MB, and a DXF of
// 100,000 entities, with our readers and, on the same bytes, three's
// STLLoader and OBJLoader. Prints MB/s, the ratio of their time to ours
// (goal: ours at most 1.5 times theirs) and the heap the result holds against
// the file size (goal: at most 3 times), then the peak memory.
// Usage: node --expose-gc bench/io_bench.mjs [scale]   (scale 0.1 makes every file a tenth)
import { zipSync } from "fflate";
import { STLLoader } from "three/examples/jsm/loaders/STLLoader.js";
import { OBJLoader } from "three/examples/jsm/loaders/OBJLoader.js";
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const scale = Number(process.argv[2] ?? 1);

const api = await importEntry(
  `
export { readStl, stlToMesh } from "./io/formats/mesh/stl";
export { readObj } from "./io/formats/mesh/obj";
export { readThreeMf } from "./io/formats/mesh/threemf_read";
export { readDxf } from "./io/formats/vector/dxf_read";
export { dxfToGroup } from "./io/formats/vector/dxf_convert";
`,
  "io-bench",
);

const gc = globalThis.gc ?? (() => undefined);
/** The last result, held so that its heap is counted. */
let kept;

/** Best of three runs; the most heap a result held after a collection (typed arrays are not counted). */
async function measure(run) {
  let best = Infinity;
  let heap = 0;
  for (let i = 0; i < 3; i++) {
    gc();
    const before = process.memoryUsage().heapUsed;
    const start = performance.now();
    kept = await run();
    best = Math.min(best, performance.now() - start);
    gc();
    heap = Math.max(heap, process.memoryUsage().heapUsed - before);
    kept = undefined;
  }
  return { ms: best, heap };
}

function report(label, bytes, ours, theirs) {
  const mb = bytes / 1e6;
  const parts = [`${label.padEnd(5)} ${mb.toFixed(1).padStart(6)} MB  ours ${(mb / (ours.ms / 1000)).toFixed(1).padStart(6)} MB/s, heap ${(ours.heap / bytes).toFixed(2)} x file`];
  if (theirs) parts.push(`three ${(mb / (theirs.ms / 1000)).toFixed(1).padStart(6)} MB/s, heap ${(theirs.heap / bytes).toFixed(2)} x file, ours/three time ${(ours.ms / theirs.ms).toFixed(2)}`);
  console.log(parts.join("  |  "));
}

function binaryStl(triangles) {
  const bytes = new Uint8Array(84 + 50 * triangles);
  const view = new DataView(bytes.buffer);
  view.setUint32(80, triangles, true);
  for (let t = 0; t < triangles; t++) {
    const at = 84 + t * 50;
    const x = t % 1000;
    const y = Math.floor(t / 1000);
    const corners = [x, y, 0, x + 1, y, 0, x, y + 1, 1];
    corners.forEach((c, k) => view.setFloat32(at + 12 + k * 4, c, true));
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

console.log(`scale ${scale}`);
const stl = binaryStl(Math.round(1_000_000 * scale));
report("STL", stl.length, await measure(() => api.stlToMesh(api.readStl(stl))), await measure(() => new STLLoader().parse(stl.buffer)));

const obj = objText(100_000_000 * scale);
const objBytes = Buffer.byteLength(obj);
report("OBJ", objBytes, await measure(() => api.readObj(obj)), await measure(() => new OBJLoader().parse(obj)));

const model = new TextEncoder().encode(threeMfModel(Math.round(1_500_000 * scale)));
const threeMf = zipSync({ "3D/3dmodel.model": model, "[Content_Types].xml": new Uint8Array(0) }, { level: 6 });
console.log(`3MF model part ${(model.length / 1e6).toFixed(1)} MB, deflated package ${(threeMf.length / 1e6).toFixed(1)} MB`);
report("3MF", threeMf.length, await measure(() => api.readThreeMf(threeMf)));

const dxf = dxfText(Math.round(100_000 * scale));
const dxfBytes = Buffer.byteLength(dxf);
report("DXF", dxfBytes, await measure(() => api.dxfToGroup(api.readDxf(dxf), "bench")));
printPeakMemory();
