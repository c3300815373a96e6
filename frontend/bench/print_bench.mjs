// Print benchmark: the PDF of a plan of 2,000 track-like pieces (each a
// polyline and an arc) and 500 labels on A0 at its fit-on-page scale, every
// label a text picture of its printed size at 300 dpi (drawn as solid glyph
// boxes here: the benchmark measures the writer, not the canvas). Prints the
// time (best of five), the file size and peak memory.
// Usage: node bench/print_bench.mjs [pieces] [labels]
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const pieces = Number(process.argv[2] ?? 2000);
const labels = Number(process.argv[3] ?? 500);

const api = await importEntry(
  `
export { Box3 } from "./platform/core/box";
export { Vec2 } from "./platform/core/vec2";
export { Vec3 } from "./platform/core/vec3";
export { GroupElement } from "./document/elements/group_element";
export { planPdf } from "./io/print/plan_pdf";
export { fitOnPageScale } from "./io/print/print_layout";
export { infoEntries } from "./io/print/print_layout";
`,
  "print-bench",
);
const { Box3, Vec2, Vec3, GroupElement } = api;

// A 40 x 25 m layout: pieces of 230 mm in rows, labels spread over it.
const draws = new Map();
const bounds = new Map();
const add = (lower, upper, draw) => {
  const element = new GroupElement();
  draws.set(element, draw);
  bounds.set(element, new Box3().addPoint(new Vec3(lower.x, lower.y, 0)).addPoint(new Vec3(upper.x, upper.y, 0)));
  return element;
};
const elements = [];
for (let i = 0; i < pieces; i++) {
  const x = (i % 160) * 250;
  const y = Math.floor(i / 160) * 2000;
  const points = Array.from({ length: 12 }, (_, k) => new Vec2(x + k * 21, y + Math.sin(k / 3) * 40));
  elements.push(
    add(new Vec2(x, y - 40), new Vec2(x + 250, y + 340), (target) => {
      target.polyline(points, { color: { r: 0.1, g: 0.1, b: 0.1, a: 1 }, width: 16.5 });
      target.arc(new Vec2(x, y + 100), 150, Math.PI / 4, 0, { color: { r: 0.6, g: 0.2, b: 0.1, a: 1 }, width: 2 });
    }),
  );
}
for (let i = 0; i < labels; i++) {
  const at = new Vec2((i % 25) * 1600 + 50, Math.floor(i / 25) * 1250 + 300);
  elements.push(add(at, at.add(new Vec2(600, 120)), (target) => target.text(`Station ${i} platform`, at, 120, { r: 0, g: 0, b: 0, a: 1 })));
}
const kinds = { of: (element) => ({ drawTo: (_element, target) => draws.get(element)(target) }), bounds: (element) => bounds.get(element) };

const page = { format: "A0", orientation: "portrait", widthMm: 841, heightMm: 1189, marginTopMm: 15, marginLeftMm: 15, marginRightMm: 15, marginBottomMm: 15 };
const scale = api.fitOnPageScale(811, 1159, 40_250, 25_340);
let pixels = 0;
const parts = {
  textPictures: (text, pixelHeight, _color, maxPixels) => {
    const height = Math.ceil(pixelHeight * 1.25);
    const width = Math.min(Math.ceil(text.length * pixelHeight * 0.55), Math.floor(maxPixels / height));
    pixels += width * height;
    const alpha = new Uint8Array(width * height);
    // Glyph-like boxes: alternating columns of ink and gaps, so the picture compresses as text does.
    for (let y = Math.round(height * 0.2); y < Math.round(height * 0.8); y++) for (let x = 0; x < width; x++) alpha[y * width + x] = x % 7 < 4 ? 255 : 0;
    return { width, height, rgb: new Uint8Array(width * height * 3), alpha };
  },
  pictures: () => undefined,
  measure: (text) => text.length * 5,
};
const job = { fileName: "bench.qzf", elements, kinds, visible: () => true, page, scale, info: api.infoEntries({ plan: "bench.qzf", scale: `1:${scale}`, author: "", description: "" }, { plan: "Plan", scale: "Scale", author: "Author", description: "Description" }), infoCorner: "bottom-right" };

let best = Infinity;
let bytes;
for (let run = 0; run < 5; run++) {
  pixels = 0;
  const start = performance.now();
  bytes = api.planPdf(job, parts);
  best = Math.min(best, performance.now() - start);
}
console.log(`print: ${pieces} pieces and ${labels} labels on A0 at 1:${scale}: ${best.toFixed(0)} ms, ${(bytes.length / 1e6).toFixed(2)} MB, ${(pixels / 1e6).toFixed(1)} Mpx of text pictures`);
printPeakMemory();
