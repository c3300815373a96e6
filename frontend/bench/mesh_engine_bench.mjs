// Mesh engine benchmark: the measurements of bench/mesh_engine_bench_run.mjs
// (the script engine's weld and analysis against the WebAssembly classify of
// the same request, `simplifyLossy` against meshoptimizer, `fillHoles`,
// `repairAll` and `simplifyMinimal`) in node, on a headless chromium page and
// in a worker of that page. Prints milliseconds, the ratio to the reference
// (goals: analysis within 3 x, lossy within 8 x; below half a million triangles
// the fastest of three timed runs) and the memory after each run
// (node: the peak resident size so far; chromium: the JS heap in use); in
// node also the processor time and its ratio, steadier on a loaded machine.
// Usage: node bench/mesh_engine_bench.mjs [scale] [parts] [places]
//   scale: 1 = the full sizes (100 k and 1 M triangles); parts: a comma list of
//   analysis, lossy, fill, repair, minimal (default all); places: a comma list
//   of node, chromium, worker (default node).
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { chromium } from "playwright-core";
import { bundleScript } from "../build/page_script.mjs";
import { importEntry, peakMemoryMiB, printPeakMemory, root } from "./bench_support.mjs";

const scale = Number(process.argv[2] ?? 1);
const parts = (process.argv[3] ?? "analysis,lossy,fill,repair,minimal").split(",");
const places = (process.argv[4] ?? "node").split(",");
const entry = `export { runMeshEngineBench } from "./bench/mesh_engine_bench_run.mjs";`;
const tesselBytes = readFileSync(join(root, "..", "build", "wasm", "tessel", "tessel.wasm"));

console.log(`mesh engine benchmark, scale ${scale}`);

if (places.includes("node")) {
  const api = await importEntry(entry, "mesh-engine-bench");
  await api.runMeshEngineBench({
    scale,
    parts,
    tesselBytes,
    log: (line) => console.log(`node: ${line}`),
    memory: () => `peak RSS so far ${peakMemoryMiB().toFixed(0)} MiB`,
    cpu: () => {
      const { user, system } = process.cpuUsage();
      return (user + system) / 1000;
    },
  });
  printPeakMemory();
}

if (places.includes("chromium") || places.includes("worker")) {
  const script = await bundleScript({ contents: entry, resolveDir: root }, { globalName: "MeshEngineBench" });
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run", "--enable-precise-memory-info"],
  });
  try {
    const page = await browser.newPage();
    page.on("pageerror", (error) => console.log(`page error: ${error.message}`));
    await page.exposeFunction("benchLog", (line) => console.log(line));
    await page.setContent("<!doctype html><title>mesh engine bench</title>");
    await page.addScriptTag({ content: script });
    const settings = { scale, parts, wasm: tesselBytes.toString("base64") };
    if (places.includes("chromium")) {
      await page.evaluate(async ({ scale, parts, wasm }) => {
        const heap = () => {
          const used = performance.memory?.usedJSHeapSize;
          return used === undefined ? "JS heap not measurable" : `JS heap ${(used / 2 ** 20).toFixed(0)} MiB`;
        };
        const tesselBytes = Uint8Array.from(atob(wasm), (c) => c.charCodeAt(0));
        await MeshEngineBench.runMeshEngineBench({ scale, parts, tesselBytes, log: (line) => window.benchLog(`chromium: ${line}`), memory: heap });
      }, settings);
    }
    if (places.includes("worker")) {
      // The same bundle in a dedicated worker of the page, as the mesh worker runs the engine.
      await page.evaluate(
        ({ scale, parts, wasm, script }) =>
          new Promise((done, fail) => {
            const body = `${script}
self.onmessage = async ({ data }) => {
  const heap = () => {
    const used = self.performance.memory?.usedJSHeapSize;
    return used === undefined ? "JS heap not measurable in a worker" : "JS heap " + (used / 2 ** 20).toFixed(0) + " MiB";
  };
  try {
    const tesselBytes = Uint8Array.from(atob(data.wasm), (c) => c.charCodeAt(0));
    await MeshEngineBench.runMeshEngineBench({ scale: data.scale, parts: data.parts, tesselBytes, log: (line) => postMessage({ line }), memory: heap });
    postMessage({ done: true });
  } catch (error) {
    postMessage({ error: String(error && error.stack || error) });
  }
};`;
            const worker = new Worker(URL.createObjectURL(new Blob([body], { type: "text/javascript" })));
            worker.onmessage = ({ data }) => {
              if (data.line) window.benchLog(`worker: ${data.line}`);
              else if (data.error) fail(new Error(data.error));
              else {
                worker.terminate();
                done();
              }
            };
            worker.onerror = (event) => fail(new Error(event.message));
            worker.postMessage({ scale, parts, wasm });
          }),
        { ...settings, script },
      );
    }
  } finally {
    await browser.close();
  }
}
