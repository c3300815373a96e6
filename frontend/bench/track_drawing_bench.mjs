// Drawing benchmark of placed track: 2,000 pieces of the shipped H0 library
// (straights and curves in rows) are drawn in 2-D through one shared drawing
// cache, as the plan view does, against a fresh cache per piece (every
// drawing built anew), in the same process; the same is timed for the 3-D
// track body. Prints time, ratio and peak memory.
// Usage: node bench/track_drawing_bench.mjs [pieces]
import { importEntry, LIBRARY_ENTRY, loadShippedLibrary, printPeakMemory } from "./bench_support.mjs";

const count = Number(process.argv[2] ?? 2000);

const entry = `${LIBRARY_ENTRY}
import { Pose } from "./platform/core/pose";
import { Vec3 } from "./platform/core/vec3";
import { createElementContext } from "./document/elements/element_context";
import { RefExt } from "./track/placed/ref_ext";
import { TrackDrawingCache } from "./track/drawing/drawing_cache";
import { pieceDrawing } from "./track/drawing/piece_drawing";
export { TrackDrawingCache, pieceDrawing };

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

const api = await importEntry(entry, "track-drawing-bench");

const modules = await loadShippedLibrary(api);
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
printPeakMemory();
