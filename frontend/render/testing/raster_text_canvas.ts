// Test support: a 2-D canvas stand-in that rasterises into RGBA pixels, with a
// built-in 5 x 7 block font (small letters as small capitals), so that golden
// pictures can show texts without a browser. It knows rectangles, strokes of
// straight lines, rectangle clips, translations and `fillText`/`measureText`.
import type { TexturePixels } from "../scene/texture_source";

const GLYPHS: Record<string, readonly string[]> = {
  A: [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
  B: ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
  C: [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
  D: ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
  E: ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
  F: ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "],
  G: [" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ### "],
  H: ["#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
  I: [" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
  J: ["  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "],
  K: ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
  L: ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
  M: ["#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"],
  N: ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
  O: [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
  P: ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
  Q: [" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"],
  R: ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
  S: [" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "],
  T: ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
  U: ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
  V: ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
  W: ["#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"],
  X: ["#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"],
  Y: ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
  Z: ["#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"],
  "0": [" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "],
  "1": ["  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "],
  "2": [" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"],
  "3": [" ### ", "#   #", "    #", "  ## ", "    #", "#   #", " ### "],
  "4": ["   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "],
  "5": ["#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "],
  "6": [" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "],
  "7": ["#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "],
  "8": [" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "],
  "9": [" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "],
  ".": ["     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "],
  ",": ["     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "],
  ":": ["     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "],
  "-": ["     ", "     ", "     ", "#####", "     ", "     ", "     "],
  "+": ["     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "],
  "/": ["    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "],
  "(": ["   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "],
  ")": [" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "],
  "!": ["  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "],
  "?": [" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "],
  "'": ["  #  ", "  #  ", "     ", "     ", "     ", "     ", "     "],
  "°": [" ##  ", "#  # ", " ##  ", "     ", "     ", "     ", "     "],
  "•": ["     ", "     ", " ### ", " ### ", " ### ", "     ", "     "],
};
/** Units that take no room: directional isolates and marks. */
const ZERO_WIDTH = /[\u2066-\u2069\u200e\u200f\u202a-\u202e]/u;
const ADVANCE = 0.6;
const ASCENT = 0.75;
const DESCENT = 0.2;

type Rgb = [number, number, number];

function parseColor(style: string): Rgb {
  const hex = /^#([0-9a-f]{6})$/i.exec(style);
  if (hex !== null) {
    const n = parseInt(hex[1]!, 16);
    return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
  }
  const rgb = /rgba?\(([^)]*)\)/.exec(style);
  if (rgb !== null) {
    const [r, g, b] = rgb[1]!.split(",").map((v) => Number(v.trim()));
    return [r ?? 0, g ?? 0, b ?? 0];
  }
  return [0, 0, 0];
}

function fontPixels(font: string): { size: number; bold: boolean; italic: boolean } {
  return { size: Number(/([\d.]+)px/.exec(font)?.[1] ?? "10"), bold: /\bbold\b/.test(font), italic: /\bitalic\b/.test(font) };
}

interface State {
  fillStyle: string;
  strokeStyle: string;
  lineWidth: number;
  globalAlpha: number;
  font: string;
  textAlign: CanvasTextAlign;
  dx: number;
  dy: number;
  clip: [number, number, number, number];
}

/** A raster canvas of a size whose pixels start transparent. */
export class RasterTextCanvas {
  readonly data: Uint8ClampedArray;
  private state: State;
  private readonly saved: State[] = [];
  private path: [number, number][][] = [];
  private rects: [number, number, number, number][] = [];

  constructor(
    readonly width: number,
    readonly height: number,
  ) {
    this.data = new Uint8ClampedArray(width * height * 4);
    this.state = { fillStyle: "#000000", strokeStyle: "#000000", lineWidth: 1, globalAlpha: 1, font: "10px sans-serif", textAlign: "left", dx: 0, dy: 0, clip: [0, 0, width, height] };
  }

  get pixels(): TexturePixels {
    return { width: this.width, height: this.height, data: new Uint8Array(this.data.buffer) };
  }

  get fillStyle(): string {
    return this.state.fillStyle;
  }
  set fillStyle(value: string) {
    this.state.fillStyle = value;
  }
  get strokeStyle(): string {
    return this.state.strokeStyle;
  }
  set strokeStyle(value: string) {
    this.state.strokeStyle = value;
  }
  get lineWidth(): number {
    return this.state.lineWidth;
  }
  set lineWidth(value: number) {
    this.state.lineWidth = value;
  }
  get globalAlpha(): number {
    return this.state.globalAlpha;
  }
  set globalAlpha(value: number) {
    this.state.globalAlpha = value;
  }
  get font(): string {
    return this.state.font;
  }
  set font(value: string) {
    this.state.font = value;
  }
  get textAlign(): CanvasTextAlign {
    return this.state.textAlign;
  }
  set textAlign(value: CanvasTextAlign) {
    this.state.textAlign = value;
  }

  save(): void {
    this.saved.push({ ...this.state, clip: [...this.state.clip] });
  }

  restore(): void {
    const state = this.saved.pop();
    if (state !== undefined) this.state = state;
  }

  translate(x: number, y: number): void {
    this.state.dx += x;
    this.state.dy += y;
  }

  beginPath(): void {
    this.path = [];
    this.rects = [];
  }

  moveTo(x: number, y: number): void {
    this.path.push([[x + this.state.dx, y + this.state.dy]]);
  }

  lineTo(x: number, y: number): void {
    const last = this.path[this.path.length - 1];
    if (last === undefined) this.moveTo(x, y);
    else last.push([x + this.state.dx, y + this.state.dy]);
  }

  rect(x: number, y: number, w: number, h: number): void {
    this.rects.push([x + this.state.dx, y + this.state.dy, w, h]);
  }

  clip(): void {
    const [cx, cy, cw, ch] = this.state.clip;
    let [x0, y0, x1, y1] = [cx, cy, cx + cw, cy + ch];
    for (const [x, y, w, h] of this.rects) {
      x0 = Math.max(x0, x);
      y0 = Math.max(y0, y);
      x1 = Math.min(x1, x + w);
      y1 = Math.min(y1, y + h);
    }
    this.state.clip = [x0, y0, Math.max(0, x1 - x0), Math.max(0, y1 - y0)];
  }

  fillRect(x: number, y: number, w: number, h: number): void {
    this.paint(x + this.state.dx, y + this.state.dy, w, h, parseColor(this.state.fillStyle));
  }

  strokeRect(x: number, y: number, w: number, h: number): void {
    const half = this.state.lineWidth / 2;
    const color = parseColor(this.state.strokeStyle);
    const [ox, oy] = [x + this.state.dx, y + this.state.dy];
    this.paint(ox - half, oy - half, w + 2 * half, 2 * half, color);
    this.paint(ox - half, oy + h - half, w + 2 * half, 2 * half, color);
    this.paint(ox - half, oy + half, 2 * half, h - 2 * half, color);
    this.paint(ox + w - half, oy + half, 2 * half, h - 2 * half, color);
  }

  /** Strokes the path's straight pieces as runs of squares of the line width. */
  stroke(): void {
    const color = parseColor(this.state.strokeStyle);
    const w = Math.max(1, this.state.lineWidth);
    for (const line of this.path) {
      for (let i = 0; i + 1 < line.length; i++) {
        const [ax, ay] = line[i]!;
        const [bx, by] = line[i + 1]!;
        const steps = Math.max(1, Math.ceil(Math.hypot(bx - ax, by - ay)));
        for (let k = 0; k <= steps; k++) this.paint(ax + ((bx - ax) * k) / steps - w / 2, ay + ((by - ay) * k) / steps - w / 2, w, w, color);
      }
    }
  }

  measureText(text: string): { width: number; actualBoundingBoxAscent: number; actualBoundingBoxDescent: number } {
    const { size } = fontPixels(this.state.font);
    const units = [...text].filter((u) => !ZERO_WIDTH.test(u)).length;
    return { width: units * ADVANCE * size, actualBoundingBoxAscent: ASCENT * size, actualBoundingBoxDescent: DESCENT * size };
  }

  fillText(text: string, x: number, y: number): void {
    const { size, bold, italic } = fontPixels(this.state.font);
    const color = parseColor(this.state.fillStyle);
    const width = this.measureText(text).width;
    let left = x + this.state.dx - (this.state.textAlign === "center" ? width / 2 : this.state.textAlign === "right" || this.state.textAlign === "end" ? width : 0);
    const baseline = y + this.state.dy;
    for (const unit of text) {
      if (ZERO_WIDTH.test(unit)) continue;
      this.glyph(unit, left, baseline, size, bold, italic, color);
      left += ADVANCE * size;
    }
  }

  /** One unit: its block glyph, small letters at five sevenths; unknown units as a hollow box. */
  private glyph(unit: string, left: number, baseline: number, size: number, bold: boolean, italic: boolean, color: Rgb): void {
    if (unit.trim() === "") return;
    const upper = unit.toUpperCase();
    const small = upper !== unit;
    const rows = GLYPHS[upper] ?? ["#####", "#   #", "#   #", "#   #", "#   #", "#   #", "#####"];
    const cell = (small ? (size * 0.7 * 5) / 7 : size * 0.7) / 7;
    const top = baseline - 7 * cell;
    rows.forEach((row, r) => {
      const shear = italic ? (6 - r) * cell * 0.2 : 0;
      for (let c = 0; c < 5; c++) {
        if (row[c] !== "#") continue;
        this.paint(left + size * 0.05 + c * cell + shear, top + r * cell, cell * (bold ? 1.4 : 1), cell, color);
      }
    });
  }

  /** Covers the pixels whose centres lie in the rectangle (inside the clip), blended with the global alpha. */
  private paint(x: number, y: number, w: number, h: number, [r, g, b]: Rgb): void {
    const [cx, cy, cw, ch] = this.state.clip;
    const x0 = Math.max(Math.ceil(Math.max(x, cx) - 0.5), 0);
    const y0 = Math.max(Math.ceil(Math.max(y, cy) - 0.5), 0);
    const x1 = Math.min(Math.ceil(Math.min(x + w, cx + cw) - 0.5), this.width);
    const y1 = Math.min(Math.ceil(Math.min(y + h, cy + ch) - 0.5), this.height);
    const a = Math.min(1, Math.max(0, this.state.globalAlpha));
    for (let py = y0; py < y1; py++) {
      for (let px = x0; px < x1; px++) {
        const i = (py * this.width + px) * 4;
        const da = this.data[i + 3]! / 255;
        const oa = a + da * (1 - a);
        if (oa <= 0) continue;
        this.data[i] = (r * a + this.data[i]! * da * (1 - a)) / oa;
        this.data[i + 1] = (g * a + this.data[i + 1]! * da * (1 - a)) / oa;
        this.data[i + 2] = (b * a + this.data[i + 2]! * da * (1 - a)) / oa;
        this.data[i + 3] = oa * 255;
      }
    }
  }
}
