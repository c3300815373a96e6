import { importEntry } from "./bench_support.mjs";
import { STLLoader } from "three/examples/jsm/loaders/STLLoader.js";
const api = await importEntry(`export { readStl, stlToMesh } from "./io/formats/mesh/stl";`, "p");
const side = 500; const n = side * side * 2;
const bytes = new Uint8Array(84 + 50 * n); const view = new DataView(bytes.buffer); view.setUint32(80, n, true);
const h = (x, y) => Math.sin(x * 0.05) * Math.cos(y * 0.07) * 10;
let t = 0;
for (let y = 0; y < side; y++) for (let x = 0; x < side; x++) for (const tri of [[[x, y], [x + 1, y], [x + 1, y + 1]], [[x, y], [x + 1, y + 1], [x, y + 1]]]) {
  const at = 84 + t++ * 50; tri.forEach(([px, py], k) => { view.setFloat32(at + 12 + k * 12, px * 0.5, true); view.setFloat32(at + 16 + k * 12, py * 0.5, true); view.setFloat32(at + 20 + k * 12, h(px, py), true); });
}
for (let r = 0; r < 6; r++) {
  gc(); let t0 = performance.now(); const res = api.readStl(bytes); let t1 = performance.now(); api.stlToMesh(res); let t2 = performance.now();
  gc(); let t3 = performance.now(); new STLLoader().parse(bytes.buffer); let t4 = performance.now();
  console.log(`read ${(t1-t0).toFixed(1)} mesh ${(t2-t1).toFixed(1)} three ${(t4-t3).toFixed(1)}`);
}
