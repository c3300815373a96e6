// What the front-end bench scripts share: bundling a TypeScript entry with
// esbuild and importing it, the entry text that loads the shipped H0 library,
// and the peak-memory figure they print.
import { bundleScript } from "../build/page_script.mjs";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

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

export function printPeakMemory() {
  console.log(`peak memory (max RSS): ${peakMemoryMiB().toFixed(0)} MiB`);
}
