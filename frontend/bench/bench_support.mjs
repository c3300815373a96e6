// What the front-end bench scripts share: bundling a TypeScript entry with
// esbuild and importing it, the entry text that loads the shipped H0 library,
// the built application served to headless chromium, and the peak-memory
// figure they print.
import { bundleScript } from "../build/page_script.mjs";
import { serveDist } from "../build/serve_dist.mjs";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { chromium } from "playwright-core";

/** The front end's folder, against which bench entries resolve their imports. */
export const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");

/** Entry text exporting `loadLibrary(readAsset)`: the shipped libraries with "Quillmore H0" loaded. */
export const LIBRARY_ENTRY = `
import { ElementRegistry } from "./document/elements/element_registry";
import { registerElementTypes } from "./document/elements/element_types";
import { registerTrackElementTypes } from "./track/register";
import { ModuleRegistry } from "./track/library/module_registry";

export async function loadLibrary(readAsset) {
  const elements = new ElementRegistry();
  registerElementTypes(elements);
  registerTrackElementTypes(elements);
  const modules = new ModuleRegistry({ fetchAsset: async (path) => readAsset(path) }, elements);
  await modules.start();
  await modules.whenLoaded("Quillmore H0");
  return modules;
}
`;

/** Bundles a TypeScript entry text (imports relative to the front end) for node and imports it. */
export async function importEntry(entry, name, external = []) {
  const bundle = await bundleScript({ contents: entry, resolveDir: root }, { format: "esm", platform: "node", external });
  const folder = mkdtempSync(join(tmpdir(), `${name}-`));
  const file = join(folder, "bench.mjs");
  writeFileSync(file, bundle);
  try {
    return await import(pathToFileURL(file).href);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** The shipped libraries through an entry built with `LIBRARY_ENTRY`, read from the front end's assets. */
export function loadShippedLibrary(api) {
  return api.loadLibrary((path) => new Uint8Array(readFileSync(join(root, "assets", path))));
}

/** The process's peak resident set size so far, MiB. */
export function peakMemoryMiB() {
  return process.resourceUsage().maxRSS / 1024;
}

/**
 * MiB allocated per call of `step` over `steps` calls, collected objects
 * included: the sampling heap profiler's samples summed (one sample per 4 KiB
 * on average), divided by the steps. Array-buffer contents are not counted.
 */
export async function allocationPerStepMiB(step, steps = 40) {
  const { Session } = await import("node:inspector/promises");
  const session = new Session();
  session.connect();
  await session.post("HeapProfiler.enable");
  await session.post("HeapProfiler.startSampling", { samplingInterval: 4096, includeObjectsCollectedByMajorGC: true, includeObjectsCollectedByMinorGC: true });
  for (let i = 0; i < steps; i++) step(i);
  const { profile } = await session.post("HeapProfiler.stopSampling");
  session.disconnect();
  let bytes = 0;
  const visit = (node) => {
    bytes += node.selfSize;
    node.children.forEach(visit);
  };
  visit(profile.head);
  return (bytes / steps / 2 ** 20).toFixed(1);
}

export function printPeakMemory() {
  console.log(`peak memory (max RSS): ${peakMemoryMiB().toFixed(0)} MiB`);
}

/**
 * The built application (frontend/dist) served on the loopback interface and
 * Debian's chromium started headless with precise memory figures; `close`
 * ends both. `name` names the bench in the error of a missing build.
 */
export async function servedApplication(name) {
  const dist = join(root, "dist");
  if (!existsSync(join(dist, "index.html"))) throw new Error(`${name}: build the front end first (frontend/dist)`);
  const server = await serveDist(dist);
  const browser = await chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run", "--enable-precise-memory-info"],
  });
  return {
    browser,
    baseUrl: `http://127.0.0.1:${server.address().port}`,
    async close() {
      await browser.close();
      server.close();
    },
  };
}
