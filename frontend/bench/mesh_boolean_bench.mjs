// Script boolean benchmark: the measurements of bench/mesh_boolean_bench_run.mjs
// in node (sphere minus sphere against the WebAssembly build and manifold-3d,
// the coplanar-heavy wall, the main thread's small union, the plan outline).
// Prints milliseconds, ratios and the peak resident size.
// Usage: node bench/mesh_boolean_bench.mjs [sizes] [parts]
//   sizes: a comma list of triangles per sphere (default 5000; the full list is 5000,50000,200000);
//   parts: a comma list of spheres, wall, small, outline (default all).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import Manifold3d from "manifold-3d";
import { importEntry, peakMemoryMiB, printPeakMemory, root } from "./bench_support.mjs";

const sizes = (process.argv[2] ?? "5000").split(",").map(Number);
const parts = (process.argv[3] ?? "spheres,wall,small,outline").split(",");
const tesselBytes = readFileSync(join(root, "..", "build", "wasm", "tessel", "tessel.wasm"));
const manifold = await Manifold3d();
manifold.setup();
const api = await importEntry(`export { runMeshBooleanBench } from "./bench/mesh_boolean_bench_run.mjs";`, "mesh-boolean-bench", ["manifold-3d"]);
console.log("script boolean benchmark (three-bvh-csg is not installed: not compared)");
await api.runMeshBooleanBench({ sizes, parts, tesselBytes, manifold, log: (line) => console.log(`node: ${line}`), memory: () => `peak RSS so far ${peakMemoryMiB().toFixed(0)} MiB` });
printPeakMemory();
