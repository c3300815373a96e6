// Drawing benchmark of placed track: 2,000 pieces of the shipped H0 library
// (straights and curves in rows) are drawn in 2-D through one shared drawing
// cache, as the plan view does, against a fresh cache per piece (every
// drawing built anew), in the same process; the same is timed for the 3-D
// track body. Prints time, ratio and peak memory.
// Usage: node bench/track_drawing_bench.mjs [pieces]
import { build } from "esbuild";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const count = Number(process.argv[2] ?? 2000);

const entry = `
import { Pose } from "./platform/core/pose";
import { Vec3 } from "./platform/core/vec3";
import { createElementContext } from "./document/elements/element_context";
import { ElementRegistry } from "./document/elements/element_registry";
import { registerElementTypes } from "./document/elements/element_types";
import { registerTrackElementTypes } from "./track/register";
import { ModuleRegistry } from "./track/library/module_registry";
import { RefExt } from "./track/placed/ref_ext";
import { TrackDrawingCache } from "./track/drawing/drawing_cache";
import { pieceDrawing } from "./track/drawing/piece_drawing";
export { TrackDrawingCache, pieceDrawing };

export async function loadLibrary(readAsset) {
  const elements = new ElementRegistry();
  registerElementTypes(elements);
  registerTrackElementTypes(elements);
  const modules = new ModuleRegistry({ fetchAsset: async (path) => readAsset(path) }, elements);
  await modules.start();
  await modules.whenLoaded("Quillmore H0");
  return modules;
}

export function makePieces(modules, count, bits) {
  const context = createElementContext({ findElement: () => undefined, data: new Map([["modules", modules]]) });
  const names = [...modules.record("Quillmore H0").rails.keys()].filter((n) => n.startsWith("QH 22") || n.startsWith("QH 23"));
  const pieces = [];
  for (let i = 0; i < count; i++) {
    const piece = new RefExt();
    piece.id = String(i + 1);
    piece.context = context;
    piece.moduleName = "Quillmore H0";
    piece.railName = names[i % names.length];
    piece.displayBits = bits;
    piece.setPoseParts(new Pose(new Vec3((i % 50) * 250, Math.floor(i / 50) * 120, 0)));
    pieces.push(piece);
  }
  return pieces;
}
`;

const bundle = await build({ stdin: { contents: entry, resolveDir: root, loader: "ts" }, bundle: true, format: "esm", platform: "node", target: "es2022", write: false, logLevel: "error" });
const folder = mkdtempSync(join(tmpdir(), "track-drawing-bench-"));
const file = join(folder, "bench.mjs");
writeFileSync(file, bundle.outputFiles[0].text);
const api = await import(pathToFileURL(file).href);
rmSync(folder, { recursive: true, force: true });

const modules = await api.loadLibrary((path) => new Uint8Array(readFileSync(join(root, "assets", path))));
const median = (run, rounds) => {
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const start = performance.now();
    run();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
};

for (const [label, bits] of [["2-D (vm 108 + sleepers + rails)", 108 | 16 | 2], ["3-D body (vm 236)", 236]]) {
  const pieces = api.makePieces(modules, count, bits);
  const shared = median(() => {
    const cache = new api.TrackDrawingCache();
    for (const piece of pieces) api.pieceDrawing(piece, cache);
  }, 5);
  const fresh = median(() => {
    for (const piece of pieces) api.pieceDrawing(piece, new api.TrackDrawingCache());
  }, 3);
  console.log(`${label}: ${count} pieces, shared cache ${shared.toFixed(1)} ms, every drawing built ${fresh.toFixed(1)} ms, ratio ${(fresh / shared).toFixed(1)}`);
}
console.log(`peak memory (max RSS): ${(process.resourceUsage().maxRSS / 1024).toFixed(0)} MiB`);
