// Print benchmark: the PDF of a plan of 2,000 track-like pieces (each a
// polyline and an arc) and 500 labels on A0 at its fit-on-page scale, every
// label a text picture of its printed size at 300 dpi (drawn as solid glyph
// boxes here: the benchmark measures the writer, not the canvas). Prints the
// time (best of five), the file size and peak memory; then pdf-lib (npm)
// drawing the same paths, arcs, pictures and invisible words on one A0 page,
// its time and size, and ours against it (goal: at most 2 x its time, 1.5 x its size).
// What the print holds while it draws is sampled at each text picture and set
// against the stated bound: the file's bytes, one raw picture at the 8 Mpx
// cap and 16 MiB beside.
// Usage: node --expose-gc bench/print_bench.mjs [pieces] [labels] [label height in mm, 120]
// (tall labels show the memory of many large text pictures: 12000 puts each at the cap)
import { PDFDocument, StandardFonts, TextRenderingMode, appendBezierCurve, beginText, concatTransformationMatrix, drawObject, endText, lineTo, moveText, moveTo, popGraphicsState, pushGraphicsState, setFillingRgbColor, setFontAndSize, setLineWidth, setStrokingRgbColor, setTextRenderingMode, showText, stroke } from "pdf-lib";
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const pieces = Number(process.argv[2] ?? 2000);
const labels = Number(process.argv[3] ?? 500);
const labelHeight = Number(process.argv[4] ?? 120);

const api = await importEntry(
  `
export { Box3 } from "./platform/core/box";
export { Vec2 } from "./platform/core/vec2";
export { Vec3 } from "./platform/core/vec3";
export { GroupElement } from "./document/elements/group_element";
export { planPdf } from "./io/print/plan_pdf";
export { fitOnPageScale } from "./io/print/print_layout";
export { infoEntries } from "./io/print/print_layout";
export { pngDataUrl } from "./io/formats/mesh/png_write";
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
  elements.push(add(at, at.add(new Vec2(600, 120)), (target) => target.text(`Station ${i} platform`, at, labelHeight, { r: 0, g: 0, b: 0, a: 1 })));
}
const kinds = { of: (element) => ({ drawTo: (_element, target) => draws.get(element)(target) }), bounds: (element) => bounds.get(element) };

const page = { format: "A0", orientation: "portrait", widthMm: 841, heightMm: 1189, marginTopMm: 15, marginLeftMm: 15, marginRightMm: 15, marginBottomMm: 15 };
const scale = api.fitOnPageScale(811, 1159, 40_250, 25_340);
let pixels = 0;
// What the print keeps, in a run of its own: after a collection as each text picture is made, the heap
// and the array buffers above the start. The stated bound: the file's bytes and one raw picture at the cap
// (4 bytes a pixel) with 16 MiB beside.
const MiB = 2 ** 20;
const held = () => process.memoryUsage().heapUsed + process.memoryUsage().arrayBuffers;
let start;
let peakHeld = 0;
const parts = {
  textPictures: (text, pixelHeight, _color, maxPixels) => {
    const height = Math.ceil(pixelHeight * 1.25);
    const width = Math.min(Math.ceil(text.length * pixelHeight * 0.55), Math.floor(maxPixels / height));
    pixels += width * height;
    const alpha = new Uint8Array(width * height);
    // Glyph-like boxes: alternating columns of ink and gaps, so the picture compresses as text does.
    for (let y = Math.round(height * 0.2); y < Math.round(height * 0.8); y++) for (let x = 0; x < width; x++) alpha[y * width + x] = x % 7 < 4 ? 255 : 0;
    const picture = { width, height, rgb: new Uint8Array(width * height * 3), alpha };
    // The new raw picture is live here, beside all the print kept so far.
    if (start !== undefined) {
      globalThis.gc();
      peakHeld = Math.max(peakHeld, held() - start);
    }
    return picture;
  },
  pictures: () => undefined,
  measure: (text) => text.length * 5,
};
const job = { fileName: "bench.qzf", elements, kinds, visible: () => true, page, scale, info: api.infoEntries({ plan: "bench.qzf", scale: `1:${scale}`, author: "", description: "" }, { plan: "Plan", scale: "Scale", author: "Author", description: "Description" }), infoCorner: "bottom-right" };

let best = Infinity;
let bytes;
for (let run = 0; run < 5; run++) {
  pixels = 0;
  const began = performance.now();
  bytes = api.planPdf(job, parts);
  best = Math.min(best, performance.now() - began);
}
console.log(`print: ${pieces} pieces and ${labels} labels of ${labelHeight} mm on A0 at 1:${scale}: ${best.toFixed(0)} ms, ${(bytes.length / 1e6).toFixed(2)} MB, ${(pixels / 1e6).toFixed(1)} Mpx of text pictures`);
if (globalThis.gc) {
  bytes = undefined;
  globalThis.gc();
  start = held();
  bytes = api.planPdf(job, parts);
  start = undefined;
  const bound = bytes.length + 4 * 8_000_000 + 16 * MiB;
  console.log(`print kept at most ${(peakHeld / MiB).toFixed(1)} MiB above its start (after a collection as each text picture is made); bound ${(bound / MiB).toFixed(1)} MiB (the file, one raw picture at the 8 Mpx cap, 16 MiB): ${peakHeld <= bound ? "within" : "OVER"}`);
} else console.log("print: run with --expose-gc for what the print keeps");

// pdf-lib on the same drawing: plan millimetres to points by the same scale, the
// label pictures (made as ours are, given to pdf-lib as PNG beforehand: it takes no raw pixels) at their boxes.
const PT = 72 / 25.4;
const toPage = PT / scale;
const labelPictures = [];
for (let i = 0; i < labels; i++) {
  const text = `Station ${i} platform`;
  const picture = parts.textPictures(text, (labelHeight / scale / 25.4) * 300, undefined, 8_000_000);
  const rgba = new Uint8Array(picture.width * picture.height * 4);
  for (let k = 0; k < picture.alpha.length; k++) rgba[4 * k + 3] = picture.alpha[k];
  // Drawn at 300 dpi, as ours places them: pixels to plan millimetres.
  const size = { width: ((picture.width / 300) * 72) / toPage, height: ((picture.height / 300) * 72) / toPage };
  labelPictures.push({ text, size, at: new api.Vec2((i % 25) * 1600 + 50, Math.floor(i / 25) * 1250 + 300), png: api.pngDataUrl(picture.width, picture.height, rgba) });
}
async function pdfLibDocument() {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const page = doc.addPage([841 * PT, 1189 * PT]);
  const ops = [pushGraphicsState(), concatTransformationMatrix(toPage, 0, 0, toPage, 15 * PT, 15 * PT)];
  for (let i = 0; i < pieces; i++) {
    const x = (i % 160) * 250;
    const y = Math.floor(i / 160) * 2000;
    ops.push(setStrokingRgbColor(0.1, 0.1, 0.1), setLineWidth(16.5), moveTo(x, y));
    for (let k = 1; k < 12; k++) ops.push(lineTo(x + k * 21, y + Math.sin(k / 3) * 40));
    ops.push(stroke());
    // The 45-degree arc of radius 150 as one cubic, as ours writes it.
    const h = (4 / 3) * Math.tan(Math.PI / 16) * 150;
    const [cx, cy] = [x, y + 100];
    const end = [cx + 150 * Math.cos(Math.PI / 4), cy + 150 * Math.sin(Math.PI / 4)];
    ops.push(setStrokingRgbColor(0.6, 0.2, 0.1), setLineWidth(2), moveTo(cx + 150, cy), appendBezierCurve(cx + 150, cy + h, end[0] + h * Math.sin(Math.PI / 4), end[1] - h * Math.cos(Math.PI / 4), end[0], end[1]), stroke());
  }
  for (const label of labelPictures) {
    const image = await doc.embedPng(label.png);
    const name = page.node.newXObject("Im", image.ref);
    ops.push(pushGraphicsState(), concatTransformationMatrix(label.size.width, 0, 0, label.size.height, label.at.x, label.at.y), drawObject(name), popGraphicsState());
    ops.push(beginText(), setFontAndSize(page.node.newFontDictionary(font.name, font.ref), 120), setTextRenderingMode(TextRenderingMode.Invisible), setFillingRgbColor(0, 0, 0), moveText(label.at.x, label.at.y), showText(font.encodeText(label.text)), endText());
  }
  ops.push(popGraphicsState());
  for (let k = 0; k < ops.length; k += 10_000) page.pushOperators(...ops.slice(k, k + 10_000));
  return doc.save();
}
let theirBest = Infinity;
let theirBytes;
for (let run = 0; run < 5; run++) {
  const start = performance.now();
  theirBytes = await pdfLibDocument();
  theirBest = Math.min(theirBest, performance.now() - start);
}
console.log(`pdf-lib: ${theirBest.toFixed(0)} ms, ${(theirBytes.length / 1e6).toFixed(2)} MB; ours/pdf-lib time ${(best / theirBest).toFixed(2)} (goal 2), size ${(bytes.length / theirBytes.length).toFixed(2)} (goal 1.5)`);
printPeakMemory();
