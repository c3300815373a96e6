// Mesh engine benchmark in node: the script engine's weld and analysis of
// spheres against the WebAssembly build's classify of the same request,
// `simplifyLossy` against meshoptimizer's simplifier on the same arrays (with
// both results' largest distance from the unit sphere the input
// approximates, at the triangles' centroids), `fillHoles` on a sphere with 100 holes and
// `simplifyMinimal` on a grid of flat fans, and `repairAll` on 200 k
// triangles (what it would block the main thread for where no worker can be
// made; under the shell's library it runs on a worker of its own). Prints milliseconds, the ratio
// to the reference (goals: analysis within 3 x, lossy within 8 x) and the
// peak memory after each run (runs go from small to large).
// Usage: node bench/mesh_engine_bench.mjs [scale] [parts]   (1 = the full sizes: 100 k and 1 M triangles;
// parts a comma list of analysis, lossy, fill, repair, minimal; default all)
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { MeshoptSimplifier } from "meshoptimizer";
import { importEntry, peakMemoryMiB, printPeakMemory, root } from "./bench_support.mjs";

const scale = Number(process.argv[2] ?? 1);
const parts = new Set((process.argv[3] ?? "analysis,lossy,fill,repair,minimal").split(","));

const api = await importEntry(
  `
export { WeldedMesh } from "./mesh/engine/welded_mesh";
export { analyse } from "./mesh/engine/analysis";
export { runStructureOperation } from "./mesh/engine/structure_operations";
export { sphere } from "./mesh/testing/engine_meshes";
export { toPlainMesh, fromPlainMesh } from "./render/mesh/plain_mesh";
export { writeMeshRequest, classifyHeader } from "./mesh/wire/mesh_request";
export { TesselModule } from "./mesh/wasm/tessel_module";
export { TriMesh } from "./render/mesh/tri_mesh";
export { Vec3 } from "./platform/core/vec3";
`,
  "mesh-engine-bench",
);

const wasmBytes = readFileSync(join(root, "..", "build", "wasm", "tessel", "tessel.wasm"));
const { module, instance } = await WebAssembly.instantiate(wasmBytes, {});
const tessel = api.TesselModule.from(module, instance);

/** The second of two runs (the first warms the compiler up), with the peak resident size after it. */
function measure(run) {
  run();
  const start = performance.now();
  const result = run();
  const ms = performance.now() - start;
  return { ms, peakMiB: peakMemoryMiB(), result };
}

const fmt = (m) => `${m.ms.toFixed(0)} ms (peak RSS so far ${m.peakMiB.toFixed(0)} MiB)`;

/** A sphere with about `triangles` triangles. */
function sphereOf(triangles) {
  const segments = Math.max(8, Math.round(Math.sqrt(triangles)));
  const rings = Math.max(3, Math.round(triangles / (2 * segments)) + 1);
  return api.sphere(rings, segments);
}

console.log(`mesh engine benchmark, scale ${scale}`);
for (const size of !parts.has("analysis") ? [] : [100_000, 1_000_000].map((n) => Math.round(n * scale))) {
  const mesh = sphereOf(size);
  for (const search of [false, true]) {
    const request = api.writeMeshRequest(api.classifyHeader(search), [api.toPlainMesh(mesh)]);
    const reference = measure(() => JSON.parse(new TextDecoder().decode(tessel.run(request))));
    const ours = measure(() => api.analyse(api.WeldedMesh.fromMesh(mesh), search));
    const same = ours.result.watertightClass === reference.result.watertightClass && ours.result.selfIntersectionCount === reference.result.selfIntersectionCount;
    console.log(
      `weld + analysis, ${mesh.triangleCount} triangles, search ${search ? "on" : "off"}: script ${fmt(ours)}; module ${fmt(reference)}; ratio ${(ours.ms / reference.ms).toFixed(2)} (goal <= 3)${same ? "" : " — REPORTS DIFFER"}`,
    );
  }
}

/** The largest distance of a triangle's centroid from the unit sphere (the result's corners lie on it). */
function sphereError(triangles, positions) {
  let worst = 0;
  for (let t = 0; t < triangles.length; t += 3) {
    const c = [0, 1, 2].map((a) => (positions[3 * triangles[t] + a] + positions[3 * triangles[t + 1] + a] + positions[3 * triangles[t + 2] + a]) / 3);
    worst = Math.max(worst, Math.abs(Math.hypot(c[0], c[1], c[2]) - 1));
  }
  return worst;
}

if (parts.has("lossy")) {
  const mesh = sphereOf(Math.round(1_000_000 * scale));
  const target = Math.round(10_000 * scale);
  const plain = api.toPlainMesh(mesh);
  await MeshoptSimplifier.ready;
  const positions32 = Float32Array.from(plain.positions);
  const reference = measure(() => MeshoptSimplifier.simplify(plain.triangles, positions32, 3, target * 3, 1, ["LockBorder"]));
  const [indices] = reference.result;
  const referenceError = sphereError(indices, plain.positions);
  const ours = measure(() => api.runStructureOperation(mesh, "simplifyLossy", { target }));
  const ourPlain = api.toPlainMesh(ours.result);
  console.log(
    `simplifyLossy ${mesh.triangleCount} -> ${ours.result.triangleCount} triangles: script ${fmt(ours)}, largest distance ${sphereError(ourPlain.triangles, ourPlain.positions).toExponential(2)}; meshoptimizer -> ${indices.length / 3}: ${fmt(reference)}, largest distance ${referenceError.toExponential(2)}; ratio ${(ours.ms / reference.ms).toFixed(2)} (goal <= 8)`,
  );
}

if (parts.has("fill")) {
  const mesh = sphereOf(Math.round(500_000 * scale));
  // 100 holes: the two triangles of one quad each, spread over the sphere.
  const quads = mesh.triangleCount / 2;
  const dropped = new Set();
  for (let h = 0; h < 100; h++) {
    const quad = Math.floor(((h + 0.5) / 100) * quads);
    dropped.add(2 * quad).add(2 * quad + 1);
  }
  const open = new api.TriMesh(true);
  open.positions = mesh.positions.slice();
  for (let t = 0; t < mesh.triangleCount; t++) if (!dropped.has(t)) open.addTriangle(mesh.triangles[3 * t], mesh.triangles[3 * t + 1], mesh.triangles[3 * t + 2]);
  const filled = measure(() => api.runStructureOperation(open, "fillHoles"));
  const report = api.analyse(api.WeldedMesh.fromMesh(filled.result), false);
  console.log(`fillHoles on ${open.triangleCount} triangles with 100 holes: ${fmt(filled)}; result ${report.watertightClass}, ${report.triangleCount} triangles`);
}

if (parts.has("repair")) {
  // Without a worker structure operations run on the page's main thread: the time "repairAll" would block it.
  const mesh = sphereOf(Math.round(200_000 * scale));
  const open = new api.TriMesh(true);
  open.positions = mesh.positions.slice();
  for (let t = 2; t < mesh.triangleCount; t++) open.addTriangle(mesh.triangles[3 * t], mesh.triangles[3 * t + 1], mesh.triangles[3 * t + 2]);
  const repaired = measure(() => api.runStructureOperation(open, "repairAll"));
  console.log(`repairAll on ${open.triangleCount} triangles (main-thread blocking time where no worker can be made): ${fmt(repaired)}`);
}

if (parts.has("minimal")) {
  // A CAD-like flat grid of 8-triangle fans (cell centre, corners and edge midpoints).
  const cells = Math.max(2, Math.round(Math.sqrt((100_000 * scale) / 8)));
  const mesh = new api.TriMesh(true);
  const ids = new Map();
  const vertex = (x, y) => {
    const key = `${x},${y}`;
    if (!ids.has(key)) ids.set(key, mesh.addVertex(new api.Vec3(x / 2, y / 2, 0)));
    return ids.get(key);
  };
  for (let j = 0; j < cells; j++)
    for (let i = 0; i < cells; i++) {
      const x = 2 * i, y = 2 * j;
      const ring = [[x, y], [x + 1, y], [x + 2, y], [x + 2, y + 1], [x + 2, y + 2], [x + 1, y + 2], [x, y + 2], [x, y + 1]].map(([a, b]) => vertex(a, b));
      const centre = vertex(x + 1, y + 1);
      for (let k = 0; k < 8; k++) mesh.addTriangle(centre, ring[k], ring[(k + 1) % 8]);
    }
  const minimal = measure(() => api.runStructureOperation(mesh, "simplifyMinimal"));
  console.log(`simplifyMinimal on ${mesh.triangleCount} triangles of flat fans: ${fmt(minimal)}; ${minimal.result.triangleCount} triangles left`);
}

printPeakMemory();
