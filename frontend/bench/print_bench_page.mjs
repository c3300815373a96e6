// The page side of the print benchmark, bundled into a headless chromium page
// by print_bench.mjs: a plan of track-like pieces (each a polyline and an
// arc), labels and a few pictures, printed on A0 by the print's own code
// (`planPdf` with the canvas text rasterizer, the canvas picture reader and a
// canvas text measure, as the "Print" dialog gives them), and pdf-lib drawing
// the same elements through a drawing target of its own: the same paths and
// arcs (as the same cubic curves), the same text pictures (made by the same
// rasterizer at the same pixel height before its run and given to it as PNG:
// it takes no raw pixels) with the same invisible words, and the same
// pictures (their PNG files). The info box is ours alone (a few lines).
//
// Heap figures are `performance.memory.usedJSHeapSize` (chromium counts the
// array buffers' contents in it) above a collected start.
import { PDFDocument, StandardFonts, TextRenderingMode, appendBezierCurve, beginText, concatTransformationMatrix, drawObject, endText, lineTo, moveText, moveTo, popGraphicsState, pushGraphicsState, rectangle, clip, endPath, setFillingRgbColor, setFontAndSize, setLineWidth, setStrokingRgbColor, setTextRenderingMode, showText, stroke } from "pdf-lib";
import { Box3 } from "../platform/core/box";
import { Vec2 } from "../platform/core/vec2";
import { Vec3 } from "../platform/core/vec3";
import { GroupElement } from "../document/elements/group_element";
import { drawElements } from "../io/formats/vector/export_target";
import { planPdf, pictureSources } from "../io/print/plan_pdf";
import { fitOnPageScale, infoEntries } from "../io/print/print_layout";
import { canvasPictureReader, canvasTextRasterizer, loadPictures } from "../io/print/canvas_pictures";
import { arcCurves, TEXT_DESCENT, TEXT_PICTURE_PIXELS } from "../io/print/pdf_drawing";
import { POINTS_PER_MM } from "../io/print/pdf_document";
import { DEFAULT_STROKE } from "../editor/clipboard/drawing_target";

const MiB = 2 ** 20;
const PAGE = { format: "A0", orientation: "portrait", widthMm: 841, heightMm: 1189, marginTopMm: 15, marginLeftMm: 15, marginRightMm: 15, marginBottomMm: 15 };
/** The plan pictures' pixels and their size on the plan (40 x 30 mm printed at 1:50: no more pixels than 300 dpi want, so both embed the same pixels). */
const PICTURE_PIXELS = { width: 400, height: 300 };
const PICTURE_PLAN_SIZE = { width: 2000, height: 1500 };

let state;

const heap = () => performance.memory.usedJSHeapSize;
/**
 * A full collection that also releases the memory of unreachable array
 * buffers before it returns (after a plain `gc()` chromium still counts it
 * until a background sweep ends).
 */
const collect = () => globalThis.gc?.({ type: "major", execution: "sync", flavor: "last-resort" });

/** Collects, waits a moment for what the page does after a collection, and collects again. */
async function settle() {
  collect();
  await new Promise((resolve) => setTimeout(resolve, 100));
  collect();
}

/** A picture of the size: colour gradients with circles and some noise, as a PNG file. */
async function planPicture(seed) {
  const { width, height } = PICTURE_PIXELS;
  const canvas = new OffscreenCanvas(width, height);
  const c = canvas.getContext("2d");
  const gradient = c.createLinearGradient(0, 0, width, height);
  gradient.addColorStop(0, `hsl(${(seed * 37) % 360} 60% 45%)`);
  gradient.addColorStop(1, `hsl(${(seed * 37 + 120) % 360} 50% 70%)`);
  c.fillStyle = gradient;
  c.fillRect(0, 0, width, height);
  for (let i = 0; i < 30; i++) {
    c.fillStyle = `hsl(${(seed * 11 + i * 23) % 360} 70% 50% / 0.6)`;
    c.beginPath();
    c.arc((i * 97 + seed * 13) % width, (i * 53 + seed * 7) % height, 10 + ((i * 7) % 40), 0, 2 * Math.PI);
    c.fill();
  }
  const noise = c.getImageData(0, 0, width, height);
  let r = seed + 1;
  for (let i = 0; i < noise.data.length; i += 4) {
    r = (r * 1103515245 + 12345) & 0x7fffffff;
    const d = (r % 17) - 8;
    noise.data[i] += d;
    noise.data[i + 1] += d;
    noise.data[i + 2] += d;
  }
  c.putImageData(noise, 0, 0);
  return new Uint8Array(await (await canvas.convertToBlob({ type: "image/png" })).arrayBuffer());
}

const dataUrl = (png) => `data:image/png;base64,${btoa(Array.from(png, (b) => String.fromCharCode(b)).join(""))}`;

/** The plan: a 40 x 25 m layout, pieces of 230 mm in rows, the labels and pictures spread over it. */
export async function setup({ pieces, labels, labelHeight, pictures }) {
  const draws = new Map();
  const bounds = new Map();
  const add = (lower, upper, draw) => {
    const element = new GroupElement();
    draws.set(element, draw);
    bounds.set(element, new Box3().addPoint(new Vec3(lower.x, lower.y, 0)).addPoint(new Vec3(upper.x, upper.y, 0)));
    return element;
  };
  const elements = [];
  const texts = [];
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
    const text = `Station ${i} platform`;
    texts.push(text);
    elements.push(add(at, at.add(new Vec2(600, 120)), (target) => target.text(text, at, labelHeight, { r: 0, g: 0, b: 0, a: 1 })));
  }
  const pngs = new Map();
  for (let i = 0; i < pictures; i++) {
    const png = await planPicture(i);
    const source = dataUrl(png);
    pngs.set(source, png);
    const lower = new Vec2((i % 10) * 4000 + 1000, Math.floor(i / 10) * 9000 + 700);
    const upper = lower.add(new Vec2(PICTURE_PLAN_SIZE.width, PICTURE_PLAN_SIZE.height));
    elements.push(add(lower, upper, (target) => target.picture(source, lower, upper)));
  }
  const kinds = { of: (element) => ({ drawTo: (_element, target) => draws.get(element)(target) }), bounds: (element) => bounds.get(element) };
  const scale = fitOnPageScale(811, 1159, 40_250, 25_340);
  const job = {
    fileName: "bench.qzf",
    elements,
    kinds,
    visible: () => true,
    page: PAGE,
    scale,
    info: infoEntries({ plan: "bench.qzf", scale: `1:${scale}`, author: "", description: "" }, { plan: "Plan", scale: "Scale", author: "Author", description: "Description" }),
    infoCorner: "bottom-right",
  };
  const loaded = await loadPictures(pictureSources(elements, kinds, job.visible), () => undefined);
  const context = new OffscreenCanvas(1, 1).getContext("2d");
  const measure = (text, bold) => {
    context.font = `${bold ? "600 " : ""}9px Arial, Helvetica, sans-serif`;
    return context.measureText(text).width;
  };
  state = { job, pngs, loaded, measure, labels: texts, labelHeight };
  return { scale, elements: elements.length, pictures: loaded.size };
}

/**
 * The print's parts as the "Print" dialog gives them; `onPicture` sees every
 * text and plan picture as it is made (its result live) and the time the text
 * pictures take is summed.
 */
function printParts(onPicture = () => {}) {
  const timing = { text: 0, pixels: 0 };
  const reader = canvasPictureReader({ jpeg: false, downsample: true }, state.loaded);
  return {
    timing,
    parts: {
      textPictures: (text, pixelHeight, color, maxPixels) => {
        const began = performance.now();
        const picture = canvasTextRasterizer(text, pixelHeight, color, maxPixels);
        timing.text += performance.now() - began;
        if (picture !== undefined) timing.pixels += picture.width * picture.height;
        onPicture(text, picture);
        return picture;
      },
      pictures: (source, widthMm, heightMm) => {
        const picture = reader(source, widthMm, heightMm);
        onPicture(undefined, picture);
        return picture;
      },
      measure: state.measure,
    },
  };
}

/** Ours, best of `runs`: time, the text pictures' share of it, the file. */
export function runOurs(runs) {
  let best = { ms: Infinity };
  for (let run = 0; run < runs; run++) {
    const { timing, parts } = printParts();
    const began = performance.now();
    const bytes = planPdf(state.job, parts);
    const ms = performance.now() - began;
    if (ms < best.ms) best = { ms, textMs: timing.text, textPixels: timing.pixels, bytes: bytes.length };
  }
  return best;
}

/** Ours once from a collected start, the heap read as each picture is made and at the end: its highest point above the start. */
export async function oursPeak() {
  await settle();
  const start = heap();
  let peak = 0;
  const { parts } = printParts(() => (peak = Math.max(peak, heap() - start)));
  const bytes = planPdf(state.job, parts);
  peak = Math.max(peak, heap() - start);
  return { peakMiB: peak / MiB, bytes: bytes.length };
}

/**
 * What the print keeps: after a collection as each text picture is made (the
 * new raw picture live beside all the print kept so far), the heap above the
 * collected start; against the stated bound: the file's bytes, one raw picture
 * at the 8 Mpx cap (4 bytes a pixel) and 16 MiB.
 */
export async function oursHeld() {
  if (globalThis.gc === undefined) return undefined;
  await settle();
  const start = heap();
  let held = 0;
  const { parts } = printParts((text) => {
    if (text === undefined) return;
    collect();
    held = Math.max(held, heap() - start);
  });
  const bytes = planPdf(state.job, parts);
  return { heldMiB: held / MiB, boundMiB: (bytes.length + 4 * TEXT_PICTURE_PIXELS + 16 * MiB) / MiB };
}

/** A PNG file of a text picture (its colour in every pixel, its coverage as alpha). */
async function picturePng(picture) {
  const { width, height, rgb, alpha } = picture;
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    rgba[4 * i] = rgb[3 * i];
    rgba[4 * i + 1] = rgb[3 * i + 1];
    rgba[4 * i + 2] = rgb[3 * i + 2];
    rgba[4 * i + 3] = alpha === undefined ? 255 : alpha[i];
  }
  const canvas = new OffscreenCanvas(width, height);
  canvas.getContext("2d").putImageData(new ImageData(rgba, width, height), 0, 0);
  return new Uint8Array(await (await canvas.convertToBlob({ type: "image/png" })).arrayBuffer());
}

/**
 * pdf-lib's input made beforehand (not in its time): the text pictures made
 * as ours makes them (the same rasterizer at the same pixel height), as PNG files.
 */
export async function prepareTheirs() {
  const began = performance.now();
  const k = POINTS_PER_MM / state.job.scale;
  state.textPngs = new Map();
  for (const text of state.labels) {
    const pixelHeight = Math.max(1, Math.round(((state.labelHeight * k) / 72) * 300));
    const picture = canvasTextRasterizer(text, pixelHeight, { r: 0, g: 0, b: 0, a: 1 }, TEXT_PICTURE_PIXELS);
    state.textPngs.set(text, { png: await picturePng(picture), width: picture.width, height: picture.height });
  }
  return { ms: performance.now() - began, pictures: state.textPngs.size };
}

const fixed = (value) => Math.round(value * 1000) / 1000;

/**
 * pdf-lib as a drawing target for what the bench's plan draws (polylines,
 * arcs, texts and pictures): the operators under the same plan transform and
 * clip; pictures are embedded (asynchronously) before the drawing, so that
 * the drawing runs as ours does.
 */
class PdfLibTarget {
  /** `scale`: page points per plan unit. */
  constructor(page, font, images, scale) {
    this.page = page;
    this.scale = scale;
    this.font = font;
    this.images = images;
    this.ops = [];
    this.fontName = page.node.newFontDictionary(font.name, font.ref);
    this.names = new Map();
  }

  beginElement() {}
  endElement() {}

  strokeLook(look) {
    const c = look?.color ?? DEFAULT_STROKE;
    if (c.a <= 0) return false;
    this.ops.push(setStrokingRgbColor(c.r, c.g, c.b), setLineWidth(fixed(look?.width > 0 ? look.width : 0.13 / this.scale)));
    return true;
  }

  polyline(points, look) {
    if (points.length < 2 || !this.strokeLook(look)) return;
    this.ops.push(moveTo(fixed(points[0].x), fixed(points[0].y)));
    for (let i = 1; i < points.length; i++) this.ops.push(lineTo(fixed(points[i].x), fixed(points[i].y)));
    this.ops.push(stroke());
  }

  /** The same cubic curves as ours. */
  arc(origin, radius, angle, rotation, look) {
    if (angle === 0 || radius === 0 || !this.strokeLook(look)) return;
    const { start, curves } = arcCurves(origin, radius, angle, rotation);
    this.ops.push(moveTo(fixed(start.x), fixed(start.y)));
    for (const [c0, c1, end] of curves) this.ops.push(appendBezierCurve(fixed(c0.x), fixed(c0.y), fixed(c1.x), fixed(c1.y), fixed(end.x), fixed(end.y)));
    this.ops.push(stroke());
  }

  place(image, x, y, width, height) {
    let name = this.names.get(image);
    if (name === undefined) this.names.set(image, (name = this.page.node.newXObject("Im", image.ref)));
    this.ops.push(pushGraphicsState(), concatTransformationMatrix(width, 0, 0, height, x, y), drawObject(name), popGraphicsState());
  }

  text(text, position, height, color) {
    const look = color ?? DEFAULT_STROKE;
    const image = this.images.get(`text ${text}`);
    if (image !== undefined) {
      const drawn = height * (1 + TEXT_DESCENT);
      this.place(image.embedded, position.x, position.y - height * TEXT_DESCENT, (drawn * image.width) / image.height, drawn);
    }
    this.ops.push(beginText(), setFontAndSize(this.fontName, height), setTextRenderingMode(TextRenderingMode.Invisible), setFillingRgbColor(look.r, look.g, look.b), moveText(fixed(position.x), fixed(position.y)), showText(this.font.encodeText(text)), endText());
  }

  picture(source, lower, upper) {
    const image = this.images.get(source);
    if (image !== undefined) this.place(image.embedded, lower.x, lower.y, upper.x - lower.x, upper.y - lower.y);
  }
}

/** pdf-lib's document of the plan on one A0 page (the plan fits one at its fit-on-page scale); `onPicture` runs after each picture is embedded. */
async function pdfLibDocument(onPicture = () => {}) {
  const { job } = state;
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  const PT = POINTS_PER_MM;
  const page = doc.addPage([PAGE.widthMm * PT, PAGE.heightMm * PT]);
  const images = new Map();
  for (const [text, { png, width, height }] of state.textPngs) {
    images.set(`text ${text}`, { embedded: await doc.embedPng(png), width, height });
    onPicture();
  }
  for (const [source, png] of state.pngs) {
    images.set(source, { embedded: await doc.embedPng(png) });
    onPicture();
  }
  const k = PT / job.scale;
  const target = new PdfLibTarget(page, font, images, k);
  const box = { x: 15 * PT, y: 15 * PT, width: 811 * PT, height: 1159 * PT };
  // The plan's lower-left corner on the printable area's, as ours places the single page.
  target.ops.push(pushGraphicsState(), rectangle(box.x, box.y, box.width, box.height), clip(), endPath(), concatTransformationMatrix(k, 0, 0, k, box.x - state.lower.x * k, box.y - state.lower.y * k));
  drawElements(job.elements, job.kinds, target, job.visible);
  target.ops.push(popGraphicsState());
  for (let i = 0; i < target.ops.length; i += 10_000) page.pushOperators(...target.ops.slice(i, i + 10_000));
  return doc.save();
}

/** pdf-lib, best of `runs`: time and file. */
export async function runTheirs(runs) {
  state.lower ??= planLower();
  let best = { ms: Infinity };
  for (let run = 0; run < runs; run++) {
    const began = performance.now();
    const bytes = await pdfLibDocument();
    const ms = performance.now() - began;
    if (ms < best.ms) best = { ms, bytes: bytes.length };
  }
  return best;
}

/** pdf-lib once from a collected start, the heap read after each picture is embedded and at the end. */
export async function theirsPeak() {
  state.lower ??= planLower();
  await settle();
  const start = heap();
  let peak = 0;
  const bytes = await pdfLibDocument(() => (peak = Math.max(peak, heap() - start)));
  peak = Math.max(peak, heap() - start);
  return { peakMiB: peak / MiB, bytes: bytes.length };
}

/** The plan box's lower-left corner, as `planPdf` finds it. */
function planLower() {
  const { job } = state;
  let x = Infinity;
  let y = Infinity;
  for (const element of job.elements) {
    const b = job.kinds.bounds(element);
    x = Math.min(x, b.lower.x);
    y = Math.min(y, b.lower.y);
  }
  return { x, y };
}

/** Both files, base64: ours.pdf and pdf-lib.pdf. */
export async function files() {
  state.lower ??= planLower();
  const base64 = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  return { "ours.pdf": base64(planPdf(state.job, printParts().parts)), "pdf-lib.pdf": base64(await pdfLibDocument()) };
}
