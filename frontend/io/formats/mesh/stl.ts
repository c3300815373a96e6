// STL: reading the text and the binary form (with the two 15-bit colour
// conventions), turning the triangles into a mesh, and writing both forms.
import { Vec3 } from "../../../platform/core/vec3";
import { encodeWindows1252 } from "../../../document/syntax/encodings";
import type { Rgba } from "../../../document/syntax/attribute_texts";
import { Material } from "../../../render/materials/material";
import { faceNormal } from "../../../render/mesh/face_normal";
import { TriMesh } from "../../../render/mesh/tri_mesh";

export interface StlTriangle {
  a: Vec3;
  b: Vec3;
  c: Vec3;
  color?: Rgba;
}

/** 0: no colour, 1: bit 15 marks a colour, blue in the low bits; 2: bit 15 clear marks a colour, red in the low bits. */
export type StlColorMode = 0 | 1 | 2;

export interface StlReadResult {
  /** The corners a, b, c of every triangle, x, y, z each: nine numbers per triangle. */
  corners: Float64Array;
  /** Per triangle, its colour; present when some triangle has one. */
  colors?: (Rgba | undefined)[];
  binary: boolean;
  ok: boolean;
  header: string;
  colorMode: StlColorMode;
  /** Some triangle has a colour and the triangles' colours differ. */
  colorsUsed: boolean;
  /** The default colour of a mode-2 header. */
  defaultColor?: Rgba;
  message: string;
}

const HEADER_BYTES = 80;
const RECORD_BYTES = 50;
const TEXT_NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** Lines of a byte buffer without their ends (CR, LF, CR LF, LF CR), trimmed, read one at a time. */
class LineScanner {
  private at = 0;
  constructor(private readonly bytes: Uint8Array) {}

  next(): string | undefined {
    const bytes = this.bytes;
    if (this.at >= bytes.length) return undefined;
    const start = this.at;
    let end = start;
    while (end < bytes.length && bytes[end] !== 10 && bytes[end] !== 13) end++;
    this.at = end;
    if (end < bytes.length) {
      const first = bytes[end]!;
      this.at++;
      const following = bytes[this.at];
      if ((following === 10 || following === 13) && following !== first) this.at++;
    }
    let text = "";
    for (let i = start; i < end; i++) text += String.fromCharCode(bytes[i]!);
    return text.trim();
  }
}

/** Appends the three numbers of a "vertex" line to `out`. */
function readVertex(line: string | undefined, out: number[]): void {
  if (line === undefined || !line.startsWith("vertex")) throw new Error("malformed stl");
  const fields = line.slice(6).trim().split(/\s+/);
  if (fields.length < 3 || !fields.slice(0, 3).every((f) => TEXT_NUMBER.test(f))) throw new Error("malformed stl");
  out.push(Number(fields[0]), Number(fields[1]), Number(fields[2]));
}

function expect(line: string | undefined, start: string): void {
  if (line === undefined || !line.startsWith(start)) throw new Error("malformed stl");
}

/** The text form's corners; undefined when it does not end with a line starting "endsolid" (then the file is read as binary). */
function readText(bytes: Uint8Array): Float64Array | undefined {
  const lines = new LineScanner(bytes);
  lines.next();
  const corners: number[] = [];
  for (let line = lines.next(); line !== undefined; line = lines.next()) {
    if (line.startsWith("endsolid")) return Float64Array.from(corners);
    if (!line.startsWith("facet")) continue;
    expect(lines.next(), "outer loop");
    for (let k = 0; k < 3; k++) readVertex(lines.next(), corners);
    expect(lines.next(), "endloop");
    expect(lines.next(), "endfacet");
  }
  return undefined;
}

function startsWithSolid(bytes: Uint8Array): boolean {
  const word = "solid";
  if (bytes.length < word.length) return false;
  for (let i = 0; i < word.length; i++) if (bytes[i] !== word.charCodeAt(i)) return false;
  return true;
}

function headerText(bytes: Uint8Array): string {
  let text = "";
  for (let i = 0; i < Math.min(HEADER_BYTES, bytes.length); i++) text += String.fromCharCode(bytes[i]!);
  return text;
}

const printable = (text: string) => text.replace(/[^\x20-\x7e]/g, "");

function channel(bits: number): number {
  return (bits & 31) / 31;
}

function attributeColor(attribute: number, mode: StlColorMode): Rgba | undefined {
  if (mode === 1) {
    if ((attribute & 0x8000) === 0) return undefined;
    return { r: channel(attribute >> 10), g: channel(attribute >> 5), b: channel(attribute), a: 1 };
  }
  if ((attribute & 0x8000) !== 0) return undefined;
  return { r: channel(attribute), g: channel(attribute >> 5), b: channel(attribute >> 10), a: 1 };
}

const colorKey = (color: Rgba | undefined) => (color === undefined ? "none" : `${color.r},${color.g},${color.b},${color.a}`);

function readBinary(bytes: Uint8Array): StlReadResult {
  const raw = headerText(bytes);
  const result: StlReadResult = { corners: new Float64Array(0), binary: true, ok: false, header: printable(raw), colorMode: 1, colorsUsed: false, message: "" };
  const upper = raw.toUpperCase();
  const colorAt = upper.indexOf("COLOR=");
  const materialAt = upper.indexOf("MATERIAL=");
  if (colorAt >= 0 && materialAt >= 0) {
    result.colorMode = 2;
    if (colorAt + 9 <= bytes.length) {
      result.defaultColor = { r: bytes[colorAt + 6]! / 255, g: bytes[colorAt + 7]! / 255, b: bytes[colorAt + 8]! / 255, a: 1 };
    }
    const end = Math.max(colorAt, materialAt + 21);
    result.header = printable(raw.slice(0, colorAt) + raw.slice(end));
  }
  if (bytes.length < HEADER_BYTES + 4) {
    result.message = `STL file too short: ${bytes.length} bytes, a binary STL has at least 84`;
    return result;
  }
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const announced = view.getUint32(HEADER_BYTES, true);
  if (announced === 0) {
    result.message = "No triangles.";
    return result;
  }
  // The count is bounded by the bytes that are there, never trusted for an allocation.
  const available = Math.floor((bytes.length - HEADER_BYTES - 4) / RECORD_BYTES);
  const count = Math.min(announced, available);
  // Whether the colours differ is told by the first triangle's 15 colour bits (-1 for none) and one flag:
  // no set, text or object per triangle while no triangle has a colour.
  const marked = result.colorMode === 1 ? 0x8000 : 0;
  const corners = new Float64Array(count * 9);
  let colors: (Rgba | undefined)[] | undefined;
  let firstKind: number | undefined;
  let kindsDiffer = false;
  for (let i = 0, k = 0, at = HEADER_BYTES + 4 + 12; i < count; i++, at += RECORD_BYTES) {
    for (let q = 0; q < 36; q += 4, k++) corners[k] = view.getFloat32(at + q, true);
    const attribute = view.getUint16(at + 36, true);
    const colored = (attribute & 0x8000) === marked;
    if (colored) {
      colors ??= new Array<Rgba | undefined>(count).fill(undefined);
      colors[i] = attributeColor(attribute, result.colorMode);
    }
    const kind = colored ? attribute & 0x7fff : -1;
    firstKind ??= kind;
    if (kind !== firstKind) kindsDiffer = true;
  }
  result.corners = corners;
  if (colors) result.colors = colors;
  result.colorsUsed = colors !== undefined && kindsDiffer;
  result.ok = count > 0;
  if (count < announced) result.message = `Less triangles found than announced. Announced ${announced} found ${count}.`;
  else if (count === 0) result.message = "No triangles.";
  return result;
}

/** Reads an STL file: the text form when it begins "solid" and parses to its "endsolid", else the binary form. */
export function readStl(bytes: Uint8Array): StlReadResult {
  if (startsWithSolid(bytes)) {
    try {
      const corners = readText(bytes);
      if (corners !== undefined) {
        const header = printable(new LineScanner(bytes).next() ?? "");
        const ok = corners.length > 0;
        return { corners, binary: false, ok, header, colorMode: 0, colorsUsed: false, message: ok ? "" : "No triangles." };
      }
    } catch {
      // A header that merely starts with "solid": the file is binary.
    }
  }
  return readBinary(bytes);
}

/** How many triangles were read. */
export function stlTriangleCount(result: StlReadResult): number {
  return result.corners.length / 9;
}

/** The triangles as a mesh: coloured corners with face normals when colours are used, else bare positions. */
export function stlToMesh(result: StlReadResult): TriMesh {
  const corners = result.corners;
  const count = stlTriangleCount(result);
  if (!result.colorsUsed) {
    // The mesh takes the read corners in typed form without a copy (nothing writes them); each corner is its own vertex.
    const mesh = new TriMesh(true);
    const indices = new Uint32Array(count * 3);
    for (let i = 0; i < indices.length; i++) indices[i] = i;
    mesh.setTyped({ positions: corners }, indices);
    return mesh;
  }
  const mesh = new TriMesh(false);
  const byColor = new Map<string, number>();
  const fallback = result.defaultColor ?? new Material().color;
  const corner = (k: number) => new Vec3(corners[k], corners[k + 1], corners[k + 2]);
  for (let t = 0; t < count; t++) {
    const chosen = result.colors?.[t] ?? fallback;
    const key = colorKey(chosen);
    let material = byColor.get(key);
    if (material === undefined) {
      material = mesh.materials.addColor(chosen);
      byColor.set(key, material);
    }
    const [a, b, c] = [corner(t * 9), corner(t * 9 + 3), corner(t * 9 + 6)];
    const normal = faceNormal(a, b, c);
    const i = mesh.addVertex(a, material, normal);
    mesh.addVertex(b, material, normal);
    mesh.addVertex(c, material, normal);
    mesh.addTriangle(i, i + 1, i + 2);
  }
  return mesh;
}

/** The mesh's triangles for writing, each with its material's colour when `withColors`. */
export function meshToStlTriangles(mesh: TriMesh, withColors: boolean): StlTriangle[] {
  const triangles: StlTriangle[] = [];
  const indices = mesh.readTriangles();
  for (let t = 0; t < mesh.triangleCount; t++) {
    const [i, j, k] = [indices[t * 3]!, indices[t * 3 + 1]!, indices[t * 3 + 2]!];
    const triangle: StlTriangle = { a: mesh.position(i), b: mesh.position(j), c: mesh.position(k) };
    const color = withColors ? mesh.materials.get(mesh.triangleMaterial(t))?.color : undefined;
    if (color) triangle.color = color;
    triangles.push(triangle);
  }
  return triangles;
}

const fixed3 = (v: Vec3) => `${v.x.toFixed(3)} ${v.y.toFixed(3)} ${v.z.toFixed(3)}`;

/** The text form, Windows-1252 encoded; triangles without a face normal (degenerate ones) are left out. */
export function writeStlText(triangles: readonly StlTriangle[]): Uint8Array {
  const parts: string[] = ["solid Quarn5 object\n"];
  for (const { a, b, c } of triangles) {
    const normal = faceNormal(a, b, c);
    if (normal === undefined) continue;
    parts.push(
      `  facet normal ${fixed3(normal)}\n    outer loop\n      vertex ${fixed3(a)}\n      vertex ${fixed3(b)}\n      vertex ${fixed3(c)}\n    endloop\n  endfacet\n  `,
    );
  }
  parts.push("endsolid Quarn5 object\n");
  return encodeWindows1252(parts.join(""));
}

const HEADER_TITLE = "Created by Quarn5";

function fiveBits(value: number): number {
  return Math.max(0, Math.min(31, Math.round(value * 31)));
}

function attributeOf(color: Rgba | undefined, mode: StlColorMode): number {
  if (mode === 0) return 0;
  if (mode === 1) return color === undefined ? 0 : 0x8000 | (fiveBits(color.r) << 10) | (fiveBits(color.g) << 5) | fiveBits(color.b);
  return color === undefined ? 0x8000 : fiveBits(color.r) | (fiveBits(color.g) << 5) | (fiveBits(color.b) << 10);
}

function binaryHeader(mode: StlColorMode): Uint8Array {
  const header = new Uint8Array(HEADER_BYTES);
  let at = 0;
  for (const ch of HEADER_TITLE) header[at++] = ch.charCodeAt(0) > 128 ? 32 : ch.charCodeAt(0);
  if (mode === 2) {
    const grey = [200, 200, 200, 255];
    const bytes = [...[..."COLOR="].map((ch) => ch.charCodeAt(0)), ...grey, ...[...",MATERIAL="].map((ch) => ch.charCodeAt(0)), ...grey, ...grey, ...grey];
    header.set(bytes, at);
  }
  return header;
}

/** The binary form: 84 + 50 x n bytes. */
export function writeStlBinary(triangles: readonly StlTriangle[], mode: StlColorMode): Uint8Array {
  const bytes = new Uint8Array(HEADER_BYTES + 4 + RECORD_BYTES * triangles.length);
  const view = new DataView(bytes.buffer);
  bytes.set(binaryHeader(mode));
  view.setUint32(HEADER_BYTES, triangles.length, true);
  let at = HEADER_BYTES + 4;
  for (const { a, b, c, color } of triangles) {
    const normal = faceNormal(a, b, c) ?? new Vec3(0, 1, 0);
    for (const v of [normal, a, b, c]) {
      view.setFloat32(at, v.x, true);
      view.setFloat32(at + 4, v.y, true);
      view.setFloat32(at + 8, v.z, true);
      at += 12;
    }
    view.setUint16(at, attributeOf(color, mode), true);
    at += 2;
  }
  return bytes;
}
